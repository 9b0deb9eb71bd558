#include "platform/ui/Button.h"

#include "platform/ui/GraphicsContext.h"

#include <cmath>

namespace platform::ui {

namespace {

constexpr double imageTitleGap = 4;

} // namespace

Button::Button(ButtonType type)
    : type_(type), titleLabel_(make<Label>()), imageView_(make<ImageView>()) {
    titleLabel_->setTextAlignment(TextAlignment::Center);
    titleLabel_->setFont(Font::system(type == ButtonType::System ? 17 : 15));
    imageView_->setContentMode(ContentMode::Center);
    addSubview(imageView_);
    addSubview(titleLabel_);
    refresh();
}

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
    if (type_ == ButtonType::System && state == ControlState::Disabled &&
        !titleColors_.count(state)) {
        return Color::white(0.55);
    }
    Color c = pick(titleColors_, state, fallback);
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
    imageView_->setImage(image(s));
    std::optional<Color> imageTint;
    if (type_ == ButtonType::System) {
        imageTint = titleColor(s);
    } else if (imageView_->image() && imageView_->image()->isTemplate()) {
        imageTint = tint_;
    }
    imageView_->setTintColor(imageTint);
    setNeedsLayout();
}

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
    double x = box.midX() - (title.width + image.width + gap) / 2;
    imageView_->setFrame({x, box.midY() - image.height / 2, image.width, image.height});
    titleLabel_->setFrame({x + image.width + gap, box.y(), title.width, box.height()});
}

void Button::draw(GraphicsContext& ctx, const Rect& rect) {
    if (auto bg = backgroundImage(state())) {
        ctx.drawImage(*bg, rect);
    }
}

} // namespace platform::ui
