// The clear button at a text field's right end, and the room the text leaves for it.
#include "platform/ui/Button.h"
#include "platform/ui/TextField.h"

#include <algorithm>

namespace platform::ui {

namespace {
constexpr double clearButtonSide = 30;
}

void TextField::setClearButtonMode(ClearButtonMode mode) {
    clearMode_ = mode;
    if (!clear_ && mode != ClearButtonMode::Never) {
        clear_ = make<Button>();
        clear_->setTitle(std::string("\u00d7"));
        clear_->setTitleColor(Color::white(0.5));
        clear_->addAction(ControlEvent::TouchUpInside, [this](Control&) { clearTapped(); });
        addSubview(clear_);
    }
    updateClearButton();
    setNeedsLayout();
    setNeedsDisplay();
}

Rect TextField::clearButtonRectForBounds(const Rect& bounds) const {
    double side = std::min(clearButtonSide, bounds.height());
    return {bounds.maxX() - side, bounds.midY() - side / 2, side, side};
}

void TextField::updateClearButton() {
    if (clear_) {
        clear_->setHidden(clearMode_ == ClearButtonMode::Never || text_.empty());
    }
}

void TextField::layoutSubviews() {
    Control::layoutSubviews();
    if (clear_) {
        clear_->setFrame(clearButtonRectForBounds(bounds()));
    }
}

// As a tap on the field would, the tap begins editing first; a field that may not be edited
// keeps its text.
void TextField::clearTapped() {
    if (!isEnabled() || (!isFirstResponder() && !becomeFirstResponder())) {
        return;
    }
    auto d = delegate_.lock();
    if (d && !d->textFieldShouldClear(*this)) {
        return;
    }
    setText("");
    sendActions(ControlEvent::EditingChanged);
}

Rect TextField::textBox(const Rect& rect) const {
    Rect box = rect.insetBy(textInset, 0);
    if (clear_ && !clear_->isHidden()) {
        double end = clearButtonRectForBounds(bounds()).x() - bounds().x() + rect.x();
        box.size.width = std::max(0.0, end - box.x());
    }
    return box;
}

} // namespace platform::ui
