/*
 * Shows one navigation item at a time as a title or title view with buttons at the sides. Nearly
 * every change goes through rebuild, which discards the buttons and makes new ones from the item's
 * present state; layoutSubviews then places them. The item and its bar button items call back into
 * rebuild through observers that hold the bar weakly. Text and button colours are derived from the
 * asked colours and the background, so a change to either has to recompute them.
 */
#include "platform/ui/NavigationBar.h"

#include "platform/ui/BarButtonGlyph.h"
#include "platform/ui/ColorContrast.h"
#include "platform/ui/GraphicsContext.h"

#include <algorithm>
#include <cmath>

namespace platform::ui {

namespace {

constexpr double sideMargin = 8;
constexpr double buttonPadding = 6;
// The guideline's 4.5:1 with room for the rounding of colours to 8 bits when drawn.
constexpr double readableContrast = 4.6;

} // namespace

NavigationBar::NavigationBar() : title_(make<Label>()) {
    title_->setFont(Font::system(17, FontWeight::Semibold));
    title_->setTextAlignment(TextAlignment::Center);
    addSubview(title_);
}

void NavigationBar::setBarTintColor(const Color& c) {
    barTint_ = c;
    setNeedsDisplay();
    rebuild();
}

void NavigationBar::setTintColor(const Color& c) {
    tint_ = c;
    rebuild();
}

// Affects the label alone, so the buttons can stay as they are.
void NavigationBar::setTitleTextColor(const Color& c) {
    titleText_ = c;
    title_->setTextColor(titleColor());
}

void NavigationBar::setBackdropColor(const Color& c) {
    backdrop_ = c;
    rebuild();
}

Color NavigationBar::effectiveBackgroundColor() const {
    // Layers from the top down: bar tint, the view's own background, then the backdrop.
    return composite(barTint_, composite(backgroundColor(), backdrop_));
}

Color NavigationBar::itemColor() const {
    return readableOn(tint_, effectiveBackgroundColor(), readableContrast);
}

Color NavigationBar::titleColor() const {
    return readableOn(titleText_, effectiveBackgroundColor(), readableContrast);
}

void NavigationBar::show(NavigationItem* item, std::optional<std::string> backTitle) {
    // The item left behind must stop calling this bar. Showing the same item again skips this, as
    // its observer is simply set anew below.
    if (item_ && item_ != item) {
        item_->setObserver({});
    }
    item_ = item;
    backTitle_ = std::move(backTitle);
    if (item_) {
        item_->setObserver(rebuilder());
    }
    // Runs even for a null item, to clear the old buttons and title.
    rebuild();
}

// Makes the button for a bar button item and adds it to the bar; a null item gives no button.
std::shared_ptr<Button> NavigationBar::buttonFor(const BarButtonItem::Ptr& item) {
    if (!item) {
        return nullptr;
    }
    auto b = Button::withType(ButtonType::System);
    b->setTitle(item->displayTitle());
    Image::Ptr image = item->image();
    // The item's own image takes precedence over the glyph of its system item.
    if (!image && item->systemItem()) {
        image = barButtonGlyph(*item->systemItem());
    }
    b->setImage(image);
    if (item->style() == BarButtonItemStyle::Done || item->systemItem() == SystemItem::Done) {
        b->titleLabel().setFont(Font::system(17, FontWeight::Semibold));
    }
    b->setTintColor(itemColor());
    b->setEnabled(item->isEnabled());
    b->setTag(item->tag());
    b->setContentEdgeInsets({0, buttonPadding, 0, buttonPadding});
    // The button does not keep its item alive; a tap after the item is gone does nothing.
    std::weak_ptr<BarButtonItem> weak = item;
    b->addAction(ControlEvent::TouchUpInside, [weak](Control&) {
        if (auto i = weak.lock()) {
            i->trigger();
        }
    });
    // A later change to the item's state rebuilds the whole bar, so the values copied into the
    // button above need no syncing.
    item->setObserver(rebuilder());
    addSubview(b);
    return b;
}

std::function<void()> NavigationBar::rebuilder() {
    // Items outlive the bar that shows them, so they hold it weakly.
    std::weak_ptr<View> weak = weak_from_this();
    return [weak] {
        if (auto bar = std::static_pointer_cast<NavigationBar>(weak.lock())) {
            bar->rebuild();
        }
    };
}

// Buttons are replaced, not updated, so a pointer from backButton(), leftButton() or rightButton()
// should not be kept across a call.
void NavigationBar::rebuild() {
    for (auto* b : {back_.get(), left_.get(), right_.get()}) {
        if (b) {
            b->removeFromSuperview();
        }
    }
    back_.reset();
    left_.reset();
    right_.reset();
    title_->setText(item_ ? item_->title() : "");
    title_->setTextColor(titleColor());
    if (titleView_) {
        titleView_->removeFromSuperview();
    }
    titleView_ = item_ ? item_->titleView() : nullptr;
    // The label is hidden, not removed, so it serves again when an item has no title view.
    title_->setHidden(titleView_ != nullptr);
    if (titleView_) {
        addSubview(titleView_);
    }
    if (!item_) {
        return;
    }
    left_ = buttonFor(item_->leftBarButtonItem());
    right_ = buttonFor(item_->rightBarButtonItem());
    // A left button takes the place of the back button. No back title at all means there is
    // nothing to go back to, while an empty one still gives a button, labelled "Back".
    if (!left_ && backTitle_ && !item_->hidesBackButton()) {
        back_ = Button::withType(ButtonType::System);
        back_->setTitle("\u2039 " + (backTitle_->empty() ? std::string("Back") : *backTitle_));
        back_->setContentEdgeInsets({0, buttonPadding, 0, buttonPadding});
        back_->setTintColor(itemColor());
        back_->setAccessibilityLabel("Back");
        // The action is copied into the button, so setBackAction takes effect for buttons made by
        // a later rebuild.
        auto action = backAction_;
        back_->addAction(ControlEvent::TouchUpInside, [action](Control&) {
            if (action) {
                action();
            }
        });
        addSubview(back_);
    }
    setNeedsLayout();
}

void NavigationBar::layoutSubviews() {
    Rect b = bounds();
    // The content sits in the bottom 44 points; any extra height above it stays free. A bar 64
    // high puts the buttons and title at 20.
    double top = b.height() - barHeight;
    double leftEdge = sideMargin;
    double rightEdge = b.width() - sideMargin;
    Button* leading = left_ ? left_.get() : back_.get();
    if (leading) {
        Size s = leading->sizeThatFits({});
        // A side button gets at most a third of the bar, so a long back title cannot crowd out the
        // rest.
        double w = std::min(s.width, b.width() / 3);
        leading->setFrame({leftEdge, top, w, barHeight});
        leftEdge += w;
    }
    if (right_) {
        Size s = right_->sizeThatFits({});
        // The right button is at least as wide as the bar is high, unless a third of the bar is
        // less.
        double w = std::min(std::max(s.width, barHeight), b.width() / 3);
        right_->setFrame({rightEdge - w, top, w, barHeight});
        rightEdge -= w;
    }
    title_->setFrame(titleFrame(leftEdge + sideMargin, rightEdge - sideMargin, top));
    if (titleView_) {
        // A title view keeps its own size and is centred on the whole bar, whatever the buttons
        // take up.
        Size s = titleView_->bounds().size;
        titleView_->setFrame(
            {(b.width() - s.width) / 2, top + (barHeight - s.height) / 2, s.width, s.height});
    }
}

// Centred on the bar while the title fits there; a longer title moves aside into the free
// width between the buttons rather than being cut off while half the bar is empty.
Rect NavigationBar::titleFrame(double leftEdge, double rightEdge, double top) const {
    double free = std::max(0.0, rightEdge - leftEdge);
    double wanted = std::min(free, std::ceil(title_->sizeThatFits({0, barHeight}).width));
    double x = (bounds().width() - wanted) / 2;
    // In a bar 320 wide with a free range of 116 to 304, a title 150 wide would be centred at 85
    // and moves to 116. The inner max keeps the bounds of clamp in order when the buttons leave no
    // free width.
    x = std::clamp(x, leftEdge, std::max(leftEdge, rightEdge - wanted));
    return {x, top, wanted, barHeight};
}

void NavigationBar::draw(GraphicsContext& ctx, const Rect& rect) {
    ctx.fillRect(rect, barTint_);
    // A half-point line centred a quarter point above the bottom edge fills exactly the last half
    // point.
    ctx.line({rect.minX(), rect.maxY() - 0.25}, {rect.maxX(), rect.maxY() - 0.25},
             Color::white(0.7), 0.5);
}

} // namespace platform::ui
