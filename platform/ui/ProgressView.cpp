/*
 * Paints progress as two rectangles, the fill over the track. The setters store a value and
 * request a redraw, and draw reads them back.
 */
#include "platform/ui/ProgressView.h"

#include "platform/ui/GraphicsContext.h"

#include <algorithm>

namespace platform::ui {

// The style only picks the starting track colour, which setTrackTintColor can replace.
ProgressView::ProgressView(ProgressViewStyle style)
    : style_(style), track_(style == ProgressViewStyle::Bar ? Color::clear() : Color::white(0.85)),
      fill_(Color::rgb(0, 0.48, 1)) {
    setBackgroundColor(Color::clear());
}

void ProgressView::setProgress(double progress) {
    progress_ = std::clamp(progress, 0.0, 1.0);
    setNeedsDisplay();
}

void ProgressView::setTrackTintColor(const Color& c) {
    track_ = c;
    setNeedsDisplay();
}

void ProgressView::setProgressTintColor(const Color& c) {
    fill_ = c;
    setNeedsDisplay();
}

void ProgressView::draw(GraphicsContext& ctx, const Rect&) {
    Rect b = bounds();
    ctx.fillRect(b, track_);
    // A 200-point-wide view at progress 0.25 gets a 50-point fill.
    ctx.fillRect({b.minX(), b.minY(), b.width() * progress_, b.height()}, fill_);
}

} // namespace platform::ui
