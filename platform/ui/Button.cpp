/*
 * Implements a button that keeps its titles, colours and images in maps by state and copies the
 * values for the current state into a label and an image view. Setters of those values and state
 * changes go through refresh, which also asks for layout. Layout centres image and title as one
 * group, while draw paints the background image and the focus ring itself.
 */
#include "platform/ui/Button.h"

#include "platform/ui/GraphicsContext.h"

#include <algorithm>
#include <cmath>

namespace platform::ui {

namespace {

constexpr double imageTitleGap = 4;

// The system blue darkened until a title reads at 4.5:1 on white and on an alert's light grey.
const Color readableSystemBlue = Color::rgb(0, 0x66 / 255.0, 0xCC / 255.0);

// Dark outside, light inside, so the ring shows on light screens and on coloured buttons alike.
const Color focusRingOuter = Color::rgb(0, 0x3D / 255.0, 0x80 / 255.0);
constexpr double focusRingWidth = 2;

} // namespace

Button::Button(ButtonType type)
    : type_(type), tint_(readableSystemBlue), titleLabel_(make<Label>()),
      imageView_(make<ImageView>()) {
    titleLabel_->setTextAlignment(TextAlignment::Center);
    titleLabel_->setFont(Font::system(type == ButtonType::System ? 17 : 15));
    imageView_->setContentMode(ContentMode::Center);
    addSubview(imageView_);
    addSubview(titleLabel_);
    // Needs both subviews in place, as it writes to them.
    refresh();
}

// Looks for the state's own value, then the normal state's, then the fallback. A null image stored
// for a state counts as its own value and so hides the normal image.
template <typename T>
T Button::pick(const std::map<ControlState, T>& values, ControlState state, T fallback) {
    if (auto it = values.find(state); it != values.end()) {
        return it->second;
    }
    if (auto it = values.find(ControlState::Normal); it != values.end()) {
        return it->second;
    }
    return fallback;
}

void Button::setTitle(std::optional<std::string> title, ControlState state) {
    if (title) {
        titles_[state] = std::move(*title);
    } else {
        titles_.erase(state);
    }
    refresh();
}

// Reports only what was set for this very state; currentTitle is the one that falls back to the
// normal title.
std::optional<std::string> Button::title(ControlState state) const {
    if (auto it = titles_.find(state); it != titles_.end()) {
        return it->second;
    }
    return std::nullopt;
}

std::string Button::currentTitle() const {
    return pick<std::string>(titles_, state(), "");
}

void Button::setTitleColor(std::optional<Color> color, ControlState state) {
    if (color) {
        titleColors_[state] = *color;
    } else {
        titleColors_.erase(state);
    }
    refresh();
}

Color Button::titleColor(ControlState state) const {
    Color fallback = type_ == ButtonType::System ? tint_ : Color::whiteColor();
    // A disabled system button without its own disabled colour turns grey, even if a normal colour
    // was set.
    if (type_ == ButtonType::System && state == ControlState::Disabled &&
        !titleColors_.count(state)) {
        return Color::white(0.55);
    }
    Color c = pick(titleColors_, state, fallback);
    // Without its own highlighted colour, a system button shows the normal one at 30 percent of
    // its alpha: 1 becomes 0.3.
    if (type_ == ButtonType::System && state == ControlState::Highlighted &&
        !titleColors_.count(state)) {
        return c.withAlpha(c.a * 0.3);
    }
    return c;
}

void Button::setImage(Image::Ptr image, ControlState state) {
    images_[state] = std::move(image);
    refresh();
}

Image::Ptr Button::image(ControlState state) const {
    return pick<Image::Ptr>(images_, state, nullptr);
}

void Button::setBackgroundImage(Image::Ptr image, ControlState state) {
    backgroundImages_[state] = std::move(image);
    refresh();
}

Image::Ptr Button::backgroundImage(ControlState state) const {
    return pick<Image::Ptr>(backgroundImages_, state, nullptr);
}

void Button::setTintColor(const Color& c) {
    tint_ = c;
    refresh();
}

void Button::setContentEdgeInsets(const EdgeInsets& e) {
    contentInsets_ = e;
    setNeedsLayout();
}

void Button::stateChanged() {
    refresh();
}

void Button::refresh() {
    ControlState s = state();
    titleLabel_->setText(currentTitle());
    titleLabel_->setTextColor(titleColor(s));
    // Must come before the template check below, which reads the image just set.
    imageView_->setImage(image(s));
    std::optional<Color> imageTint;
    if (type_ == ButtonType::System) {
        // The image takes the title's colour, so it dims and greys together with the title.
        imageTint = titleColor(s);
    } else if (imageView_->image() && imageView_->image()->isTemplate()) {
        imageTint = tint_;
    }
    imageView_->setTintColor(imageTint);
    setNeedsLayout();
}

// Ignores the size offered. A 50 wide title, a 20 wide image and side insets of 8 each give 50 +
// 20 + 4 + 16 = 90; the gap counts only when both parts have a width.
Size Button::sizeThatFits(Size) const {
    Size title = titleLabel_->text().empty() ? Size{} : titleLabel_->sizeThatFits({0, 0});
    Size image = imageView_->image() ? imageView_->image()->size() : Size{};
    double gap = title.width > 0 && image.width > 0 ? imageTitleGap : 0;
    return {std::ceil(title.width + image.width + gap + contentInsets_.left + contentInsets_.right),
            std::ceil(std::fmax(title.height, image.height) + contentInsets_.top +
                      contentInsets_.bottom)};
}

void Button::layoutSubviews() {
    Rect box = bounds().inset(contentInsets_);
    Size title = titleLabel_->text().empty() ? Size{} : titleLabel_->sizeThatFits({0, 0});
    title.width = std::fmin(title.width, box.width());
    Size image = imageView_->image() ? imageView_->image()->size() : Size{};
    double gap = title.width > 0 && image.width > 0 ? imageTitleGap : 0;
    // Centres the group: in a box from 0 to 100, a 50 wide title and a 20 wide image with the gap
    // start at 50 - 37 = 13, which puts the title at 37.
    double x = box.midX() - (title.width + image.width + gap) / 2;
    imageView_->setFrame({x, box.midY() - image.height / 2, image.width, image.height});
    titleLabel_->setFrame({x + image.width + gap, box.y(), title.width, box.height()});
}

bool Button::pressKey(Key key) {
    // Other keys, and Space on a disabled button, are left to Control.
    if (key != Key::Space || !isEnabled()) {
        return Control::pressKey(key);
    }
    sendActions(ControlEvent::TouchUpInside);
    return true;
}

void Button::draw(GraphicsContext& ctx, const Rect& rect) {
    if (auto bg = backgroundImage(state())) {
        ctx.drawImage(*bg, rect);
    }
    if (isFirstResponder()) {
        double radius = layer().cornerRadius();
        // A stroke is centred on its rectangle, so an inset of half its width keeps the ring
        // within the bounds, covering 0 to 2 from the edge. The inner line then covers 2 to 3.
        Rect outer = bounds().insetBy(focusRingWidth / 2, focusRingWidth / 2);
        ctx.strokeRect(outer, focusRingOuter, focusRingWidth, radius);
        Rect inner = bounds().insetBy(focusRingWidth + 0.5, focusRingWidth + 0.5);
        // The inner corner is tighter by the ring's width, 8 becoming 6, and must not go below
        // zero for square corners.
        ctx.strokeRect(inner, Color::whiteColor(), 1, std::max(0.0, radius - focusRingWidth));
    }
}

} // namespace platform::ui
