/*
 * Draws a ring of spokes whose brightest one moves on by one place per timer step. The timer is a
 * chain of single main-queue delays: scheduleStep() sets one, and its callback advances the phase,
 * asks for a redraw and schedules the next. The chain runs while the view is both animating and in
 * a window; starting or entering a window sets it off, and stopping, leaving the window or
 * destruction cancels it.
 */
#include "platform/ui/ActivityIndicator.h"

#include "platform/dispatch/MainQueue.h"
#include "platform/ui/GraphicsContext.h"

#include <cmath>

namespace platform::ui {

namespace {

constexpr int spokes = 12;
// Twelve steps of a twelfth of a second make one turn per second.
const Duration step = seconds(1.0 / spokes);

Color defaultColor(ActivityIndicatorStyle s) {
    return s == ActivityIndicatorStyle::Gray ? Color::gray() : Color::whiteColor();
}

} // namespace

ActivityIndicator::ActivityIndicator(ActivityIndicatorStyle style)
    : style_(style), color_(defaultColor(style)) {
    setUserInteractionEnabled(false);
    setFrame({{0, 0}, sizeThatFits({})});
    setHidden(true);
}

ActivityIndicator::~ActivityIndicator() {
    cancelStep();
}

void ActivityIndicator::setStyle(ActivityIndicatorStyle s) {
    style_ = s;
    // Replaces a colour given through setColor(), so set the style first and the colour after it.
    color_ = defaultColor(s);
    setNeedsDisplay();
}

void ActivityIndicator::setColor(const Color& c) {
    color_ = c;
    setNeedsDisplay();
}

void ActivityIndicator::setHidesWhenStopped(bool h) {
    hidesWhenStopped_ = h;
    // While animating, the new value is just stored and takes effect in stopAnimating().
    if (!animating_) {
        setHidden(h);
    }
}

void ActivityIndicator::startAnimating() {
    if (animating_) {
        return;
    }
    animating_ = true;
    setHidden(false);
    scheduleStep();
}

void ActivityIndicator::stopAnimating() {
    animating_ = false;
    cancelStep();
    if (hidesWhenStopped_) {
        setHidden(true);
    }
    setNeedsDisplay();
}

void ActivityIndicator::didMoveToWindow() {
    if (window()) {
        scheduleStep();
    } else {
        cancelStep();
    }
}

void ActivityIndicator::scheduleStep() {
    // Safe to call from several places: a pending timer is not doubled. An indicator started
    // outside a window waits here until didMoveToWindow() calls again.
    if (timer_ || !animating_ || !window()) {
        return;
    }
    // The weak reference keeps a pending step from prolonging the view's life.
    std::weak_ptr<View> weak = weak_from_this();
    timer_ = mainQueue().after(step, [weak] {
        auto self = std::static_pointer_cast<ActivityIndicator>(weak.lock());
        if (!self) {
            return;
        }
        // Must come before scheduleStep(), which would otherwise see a pending timer and end the
        // animation.
        self->timer_.reset();
        self->phase_ = (self->phase_ + 1) % spokes;
        self->setNeedsDisplay();
        self->scheduleStep();
    });
}

void ActivityIndicator::cancelStep() {
    if (timer_) {
        mainQueue().cancel(*timer_);
        timer_.reset();
    }
}

Size ActivityIndicator::sizeThatFits(Size) const {
    double side = style_ == ActivityIndicatorStyle::WhiteLarge ? 37 : 20;
    return {side, side};
}

void ActivityIndicator::draw(GraphicsContext& ctx, const Rect& rect) {
    cairo_t* cr = ctx.cairo();
    double radius = std::min(rect.width(), rect.height()) / 2;
    // In a 20 by 20 rect the radius is 10, so spokes run from 4.5 to 9 from the centre and are 1.8
    // wide.
    double inner = radius * 0.45;
    cairo_set_line_width(cr, radius * 0.18);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int i = 0; i < spokes; ++i) {
        // The quarter turn taken off puts spoke 0 at the top; as y grows downwards, the numbers go
        // clockwise.
        double angle = 2 * M_PI * i / spokes - M_PI / 2;
        // Steps since this spoke was the brightest. Adding spokes avoids a negative remainder: at
        // phase 2, spoke 11 gives (2 - 11 + 12) % 12 = 3.
        int age = (phase_ - i + spokes) % spokes;
        // Fades from 1.0 at age 0 to 0.25 at age 11; when stopped, the spokes share one faint
        // value.
        double a = animating_ ? 1.0 - 0.75 * age / (spokes - 1) : 0.35;
        double c = std::cos(angle);
        double s = std::sin(angle);
        cairo_new_path(cr);
        cairo_move_to(cr, rect.midX() + c * inner, rect.midY() + s * inner);
        cairo_line_to(cr, rect.midX() + c * (radius - 1), rect.midY() + s * (radius - 1));
        ctx.setColor(color_.withAlpha(color_.a * a));
        cairo_stroke(cr);
    }
}

} // namespace platform::ui
