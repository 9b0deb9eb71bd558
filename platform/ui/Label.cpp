/*
 * Measures and draws text in one font, shrinking it on request to fit the width. Changes to text
 * or font go through sizeChanged(), which also has the superview lay out again; the other setters
 * just redraw. Drawing asks fittingFont() for the font each time, so a new width needs no stored
 * state.
 */
#include "platform/ui/Label.h"

#include "platform/ui/GraphicsContext.h"

#include <cmath>

namespace platform::ui {

Label::Label() {
    setUserInteractionEnabled(false);
}

Label::Label(const Rect& frame) : View(frame) {
    setUserInteractionEnabled(false);
}

void Label::setText(std::string text) {
    text_ = std::move(text);
    sizeChanged();
}

void Label::setFont(const Font& f) {
    font_ = f;
    sizeChanged();
}

void Label::sizeChanged() {
    // The view holding the label (a button, a bar) places it by its size.
    if (superview()) {
        superview()->setNeedsLayout();
    }
    setNeedsDisplay();
}

void Label::setTextColor(const Color& c) {
    textColor_ = c;
    setNeedsDisplay();
}

void Label::setTextAlignment(TextAlignment a) {
    alignment_ = a;
    setNeedsDisplay();
}

void Label::setNumberOfLines(int n) {
    numberOfLines_ = n;
    setNeedsDisplay();
}

void Label::setAdjustsFontSizeToFitWidth(bool s) {
    shrinkToFit_ = s;
    setNeedsDisplay();
}

void Label::setMinimumScaleFactor(double f) {
    minimumScale_ = f;
    setNeedsDisplay();
}

Size Label::sizeThatFits(Size available) const {
    // A single line is measured by its full length, so the available width does not limit the
    // answer.
    double width = numberOfLines_ == 1 ? 0 : available.width;
    Size s = font_.measureText(text_, width);
    // Rounded up to whole points, so the size is not smaller than the text.
    return {std::ceil(s.width), std::ceil(s.height)};
}

Font Label::fittingFont() const {
    double width = bounds().width();
    // Shrinking is for a single line in a view that has a width; otherwise the font stays as set.
    if (!shrinkToFit_ || numberOfLines_ != 1 || width <= 0) {
        return font_;
    }
    double natural = font_.measureText(text_).width;
    if (natural <= width) {
        return font_;
    }
    // At 17 points, text 200 wide in 100 gets scale 0.5 and 8.5 points. With a minimum of 0.8 it
    // stops at 13.6 and is still too wide.
    double scale = std::fmax(width / natural, minimumScale_);
    return font_.withSize(font_.size() * scale);
}

void Label::draw(GraphicsContext& ctx, const Rect& rect) {
    if (text_.empty()) {
        return;
    }
    // The shadow goes first so that the text covers it, and uses the same font so that both match.
    if (shadowColor_ && !shadowColor_->isClear()) {
        Rect shadowRect = rect;
        shadowRect.origin.x += shadowOffset_.width;
        shadowRect.origin.y += shadowOffset_.height;
        ctx.drawText(text_, shadowRect, {fittingFont(), alignment_, numberOfLines_}, *shadowColor_);
    }
    ctx.drawText(text_, rect, {fittingFont(), alignment_, numberOfLines_}, textColor_);
}

void Label::setShadowColor(std::optional<Color> c) {
    shadowColor_ = c;
    setNeedsDisplay();
}

void Label::setShadowOffset(Size s) {
    shadowOffset_ = s;
    setNeedsDisplay();
}

} // namespace platform::ui
