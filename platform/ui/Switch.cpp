/*
 * Keeps an on/off state, flips it when a touch is released inside the enabled control, and paints
 * a rounded track with a round knob at one end.
 */
#include "platform/ui/Switch.h"

#include "platform/ui/GraphicsContext.h"

namespace platform::ui {

Switch::Switch() {
    setFrame({0, 0, kWidth, kHeight});
}

void Switch::setOn(bool on, bool) {
    if (on != on_) {
        on_ = on;
        setNeedsDisplay();
    }
}

void Switch::setOnTintColor(const Color& c) {
    onTint_ = c;
    setNeedsDisplay();
}

void Switch::touchesEnded(const Touch& t) {
    if (isEnabled() && pointInside(t.locationIn(this))) {
        // The state changes before the action goes out, so a handler that reads isOn sees the new
        // value.
        setOn(!on_);
        sendActions(ControlEvent::ValueChanged);
    }
    Control::touchesEnded(t);
}

void Switch::draw(GraphicsContext& ctx, const Rect&) {
    const Rect b = bounds();
    const double radius = b.height() / 2;
    ctx.fillRect(b, on_ ? onTint_ : Color::white(0.88), radius);
    const double knob = b.height() - 4;
    // At 51 by 31 the knob is 27 wide and starts at x = 22 when on, at 2 when off.
    const double x = on_ ? b.maxX() - knob - 2 : b.minX() + 2;
    ctx.fillRect({x, b.minY() + 2, knob, knob}, Color::whiteColor(), knob / 2);
}

} // namespace platform::ui
