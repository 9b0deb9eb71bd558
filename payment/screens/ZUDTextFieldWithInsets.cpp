#include "payment/screens/ZUDTextFieldWithInsets.h"

namespace payment {

using platform::ui::Rect;

namespace {
constexpr double clearButtonSide = 30;
}

ZUDTextFieldWithInsets::ZUDTextFieldWithInsets() {
    build();
}

ZUDTextFieldWithInsets::ZUDTextFieldWithInsets(const Rect& frame) : TextField(frame) {
    build();
}

void ZUDTextFieldWithInsets::build() {
    clear_ = std::make_shared<platform::ui::Button>();
    clear_->setTitle(std::string("\u00d7"));
    clear_->setTitleColor(platform::ui::Color::white(0.5));
    clear_->setHidden(true);
    clear_->addAction(platform::ui::ControlEvent::TouchUpInside,
                      [this](platform::ui::Control&) { clearTapped(); });
    addSubview(clear_);
    addAction(platform::ui::ControlEvent::EditingChanged,
              [this](platform::ui::Control&) { clear_->setHidden(text().empty()); });
}

void ZUDTextFieldWithInsets::setLeftView(std::shared_ptr<platform::ui::View> view) {
    if (leftView_) {
        leftView_->removeFromSuperview();
    }
    leftView_ = std::move(view);
    if (leftView_) {
        addSubview(leftView_);
    }
    setNeedsLayout();
}

Rect ZUDTextFieldWithInsets::rectWithCurrentInsetForBounds(const Rect& bounds) const {
    double x = insets_.left + (leftView_ ? leftViewFrame_.maxX() : 0);
    double y = insets_.top;
    return Rect{
        {x, y},
        {bounds.size.width - x - insets_.right, bounds.size.height - insets_.top - insets_.bottom}};
}

Rect ZUDTextFieldWithInsets::textRectForBounds(const Rect& bounds) const {
    return bounds.intersection(rectWithCurrentInsetForBounds(bounds));
}

Rect ZUDTextFieldWithInsets::editingRectForBounds(const Rect& bounds) const {
    return textRectForBounds(bounds);
}

void ZUDTextFieldWithInsets::setText(std::string text) {
    clear_->setHidden(text.empty());
    TextField::setText(std::move(text));
}

void ZUDTextFieldWithInsets::layoutSubviews() {
    TextField::layoutSubviews();
    auto b = bounds();
    clear_->setFrame({{b.size.width - clearButtonSide - insets_.right / 2,
                       (b.size.height - clearButtonSide) / 2},
                      {clearButtonSide, clearButtonSide}});
    if (leftView_) {
        leftView_->setFrame(leftViewRectForBounds(b));
    }
}

void ZUDTextFieldWithInsets::clearTapped() {
    if (!isEnabled() || (shouldClear_ && !shouldClear_(*this))) {
        return;
    }
    setText("");
    sendActions(platform::ui::ControlEvent::EditingChanged);
}

} // namespace payment
