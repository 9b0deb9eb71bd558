/*
 * Places a text field's text, left view and clear button from one set of insets and one fixed left
 * view frame.
 */
#include "payment/screens/ZUDTextFieldWithInsets.h"

namespace payment {

using platform::ui::Rect;

namespace {
constexpr double clearButtonSide = 30;
}

ZUDTextFieldWithInsets::ZUDTextFieldWithInsets() = default;

ZUDTextFieldWithInsets::ZUDTextFieldWithInsets(const Rect& frame) : TextField(frame) {}

void ZUDTextFieldWithInsets::setLeftView(std::shared_ptr<platform::ui::View> view) {
    // The old view goes first, so that a replaced one does not stay in the field; passing null
    // just removes it.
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
    // With insets of 10 and a left view ending at 30, the text starts at 40; a field 200 wide then
    // leaves it 150.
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

Rect ZUDTextFieldWithInsets::clearButtonRectForBounds(const Rect& bounds) const {
    // In a field of 200 by 40 with a right inset of 10 the button lands at 165, 5.
    return {{bounds.maxX() - clearButtonSide - insets_.right / 2,
             bounds.y() + (bounds.size.height - clearButtonSide) / 2},
            {clearButtonSide, clearButtonSide}};
}

void ZUDTextFieldWithInsets::layoutSubviews() {
    TextField::layoutSubviews();
    if (leftView_) {
        leftView_->setFrame(leftViewRectForBounds(bounds()));
    }
}

} // namespace payment
