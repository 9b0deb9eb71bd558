/*
 * Measures and lays out an alert's box and reports presses by button index. The setters store
 * content and ask for a new layout; preferredHeight gives the owner a height to set as the frame,
 * and layoutSubviews then fills that frame from the top, leaving the rest to the scrolling button
 * list. Indexes are those of the titles given to setButtons, while displayOrder alone decides
 * where a button appears, so moving a button on screen does not change what it reports.
 */
#include "platform/ui/AlertPanel.h"

#include "platform/ui/GraphicsContext.h"

#include <algorithm>
#include <cmath>

namespace platform::ui {

namespace {

constexpr double padding = 16;
constexpr double gap = 4;
constexpr double fieldHeight = 26;
constexpr double buttonHeight = 44;
const Color separator = Color::white(0.8);

// The buttons' list, with a hairline above each button.
class ButtonList : public ScrollArea {
public:
    // Takes the subviews to be the buttons and draws in the list's own coordinates, so the lines
    // scroll with them.
    void draw(GraphicsContext& ctx, const Rect&) override {
        for (auto& b : subviews()) {
            Rect f = b->frame();
            ctx.line({0, f.minY()}, {bounds().width(), f.minY()}, separator, 0.5);
            // Only the right one of two side-by-side buttons starts beyond x 0, so a stacked list
            // gets no vertical line.
            if (f.minX() > 0) {
                ctx.line({f.minX(), f.minY()}, {f.minX(), f.maxY()}, separator, 0.5);
            }
        }
    }
};

} // namespace

AlertPanel::AlertPanel()
    : title_(make<Label>()), message_(make<Label>()), buttonArea_(make<ButtonList>()) {
    setBackgroundColor(Color::white(0.97));
    layer().setCornerRadius(12);
    setClipsToBounds(true);
    title_->setFont(Font::system(17, FontWeight::Semibold));
    message_->setFont(Font::system(13));
    for (auto& l : {title_, message_}) {
        l->setTextAlignment(TextAlignment::Center);
        l->setNumberOfLines(0);
        addSubview(l);
    }
    addSubview(buttonArea_);
}

bool AlertPanel::pressDefaultButton() {
    if (buttons_.empty() || buttons_.size() > 2) {
        return false;
    }
    // With two buttons and cancel at 0 this picks 1; with cancel at 1, or no cancel, it picks 0. A
    // single button is picked even if it is the cancel button.
    size_t index = buttons_.size() == 2 && cancelIndex_ == 0 ? 1 : 0;
    Button& button = *buttons_[index];
    if (!button.isEnabled()) {
        return false;
    }
    // Goes through the button's own event, so a key press takes the same path as a tap.
    button.sendActions(ControlEvent::TouchUpInside);
    return true;
}

void AlertPanel::setTitle(std::string t) {
    title_->setText(std::move(t));
    setNeedsLayout();
}

void AlertPanel::setMessage(std::string m) {
    message_->setText(std::move(m));
    setNeedsLayout();
}

void AlertPanel::setButtons(const std::vector<std::string>& titles,
                            std::optional<size_t> cancelIndex,
                            std::function<void(size_t)> pressed) {
    // The old buttons must leave the list as well as the vector, or they would still be drawn and
    // touched under the new ones.
    for (auto& b : buttons_) {
        b->removeFromSuperview();
    }
    buttons_.clear();
    cancelIndex_ = cancelIndex;
    // One callback is shared by the buttons' actions, and each action adds its own index.
    auto shared = std::make_shared<std::function<void(size_t)>>(std::move(pressed));
    for (size_t i = 0; i < titles.size(); ++i) {
        auto b = Button::withType(ButtonType::System);
        b->setTitle(titles[i]);
        if (cancelIndex && *cancelIndex == i) {
            b->titleLabel().setFont(Font::system(17, FontWeight::Semibold));
        }
        b->addAction(ControlEvent::TouchUpInside, [shared, i](Control&) { (*shared)(i); });
        buttons_.push_back(b);
        buttonArea_->addSubview(b);
    }
    setNeedsLayout();
}

std::vector<std::string> AlertPanel::buttonTitles() const {
    std::vector<std::string> out;
    for (auto& b : buttons_) {
        out.push_back(b->title(ControlState::Normal).value_or(""));
    }
    return out;
}

Button* AlertPanel::button(size_t index) const {
    return index < buttons_.size() ? buttons_[index].get() : nullptr;
}

std::optional<size_t> AlertPanel::indexOfButton(const std::string& title) const {
    auto titles = buttonTitles();
    auto it = std::find(titles.begin(), titles.end(), title);
    if (it == titles.end()) {
        return std::nullopt;
    }
    return static_cast<size_t>(it - titles.begin());
}

TextField& AlertPanel::addTextField() {
    auto f = make<TextField>();
    f->setBorderStyle(TextBorderStyle::Line);
    f->setFont(Font::system(13));
    f->setBackgroundColor(Color::whiteColor());
    fields_.push_back(f);
    addSubview(f);
    setNeedsLayout();
    return *f;
}

void AlertPanel::removeTextFields() {
    for (auto& f : fields_) {
        f->removeFromSuperview();
    }
    fields_.clear();
    setNeedsLayout();
}

// Maps screen positions to button indexes. Three buttons with cancel at 0 give 1, 2, 0 from top to
// bottom; two with cancel at 1 give 1, 0 from left to right. A cancel index beyond the list is
// ignored.
std::vector<size_t> AlertPanel::displayOrder() const {
    std::vector<size_t> order;
    for (size_t i = 0; i < buttons_.size(); ++i) {
        if (!cancelIndex_ || *cancelIndex_ != i) {
            order.push_back(i);
        }
    }
    if (cancelIndex_ && *cancelIndex_ < buttons_.size()) {
        order.insert(sideBySide() ? order.begin() : order.end(), *cancelIndex_);
    }
    return order;
}

double AlertPanel::textHeight(const Label& l) const {
    // Empty text takes no height. Otherwise the text is measured at 270 - 32 = 238 wide and
    // rounded up, so that a fraction is not cut off.
    return l.text().empty() ? 0 : std::ceil(l.sizeThatFits({width - 2 * padding, 0}).height);
}

double AlertPanel::headerHeight() const {
    // Must add up to the y that layoutSubviews reaches before the button list. A title 21 high, no
    // message and one field give 16 + 21 + 4 + 0 + 16 = 57, plus 30 for the field, 87.
    double h = padding + textHeight(*title_) + gap + textHeight(*message_) + padding;
    return h + static_cast<double>(fields_.size()) * (fieldHeight + gap);
}

double AlertPanel::buttonsHeight() const {
    // Two buttons share one row of 44; three take 132, and none take 0.
    size_t rows = sideBySide() ? 1 : buttons_.size();
    return static_cast<double>(rows) * buttonHeight;
}

double AlertPanel::preferredHeight(double maxHeight) const {
    // With a header of 87 and three buttons the panel wants 219. Under a limit of 200 the list
    // gets 113 for its 132 of content and scrolls.
    return std::min(headerHeight() + buttonsHeight(), maxHeight);
}

void AlertPanel::scrollToButton(size_t index) {
    if (Button* b = button(index)) {
        // Button frames are set in layoutSubviews, so a pending layout has to run before the frame
        // is read.
        layoutIfNeeded();
        buttonArea_->scrollRectToVisible(b->frame());
    }
}

void AlertPanel::layoutSubviews() {
    double inner = width - 2 * padding;
    double y = padding;
    double th = textHeight(*title_);
    title_->setFrame({padding, y, inner, th});
    y += th + gap;
    double mh = textHeight(*message_);
    message_->setFrame({padding, y, inner, mh});
    y += mh + padding;
    for (auto& f : fields_) {
        f->setFrame({padding, y, inner, fieldHeight});
        y += fieldHeight + gap;
    }
    // The list takes what the header leaves, and a panel shorter than its header gives it height 0
    // instead of a negative one.
    buttonArea_->setFrame({0, y, width, std::max(0.0, bounds().height() - y)});
    buttonArea_->setContentHeight(buttonsHeight());
    auto order = displayOrder();
    for (size_t pos = 0; pos < order.size(); ++pos) {
        Button& b = *buttons_[order[pos]];
        if (sideBySide()) {
            // Position 0 starts at x 0 and position 1 at 135, half of the panel's width.
            b.setFrame({static_cast<double>(pos) * width / 2, 0, width / 2, buttonHeight});
        } else {
            b.setFrame({0, static_cast<double>(pos) * buttonHeight, width, buttonHeight});
        }
    }
}

} // namespace platform::ui
