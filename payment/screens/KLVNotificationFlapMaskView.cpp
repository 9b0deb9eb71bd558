/*
 * Paints the opaque area of a layer mask with cairo. Drawing lays down the tab's outline from the
 * mask's bounds, adds the rounded view's outline when there is one, and fills both in one go. The
 * setters just store values and request a redraw; the geometry is worked out while drawing.
 */
#include "payment/screens/KLVNotificationFlapMaskView.h"

#include "platform/ui/GraphicsContext.h"

#include <algorithm>
#include <cmath>

namespace payment {

using platform::ui::Rect;

namespace {

// Only the bottom corners are rounded.
void bottomRoundedRectPath(cairo_t* cr, const Rect& r, double radius) {
    double x = r.origin.x, y = r.origin.y, w = r.width(), h = r.height();
    // Half the shorter side is the most a corner can take: 40 by 10 with radius 8 is drawn with 5.
    radius = std::clamp(radius, 0.0, std::min(w, h) / 2);
    cairo_new_sub_path(cr);
    cairo_move_to(cr, x, y);
    cairo_line_to(cr, x + w, y);
    // With y pointing down, the angles run clockwise on screen; cairo joins each arc to the
    // previous point with a straight line, which gives the sides.
    cairo_arc(cr, x + w - radius, y + h - radius, radius, 0, M_PI / 2);
    cairo_arc(cr, x + radius, y + h - radius, radius, M_PI / 2, M_PI);
    cairo_close_path(cr);
}

void roundedRectPath(cairo_t* cr, const Rect& r, double radius) {
    double x = r.origin.x, y = r.origin.y, w = r.width(), h = r.height();
    radius = std::clamp(radius, 0.0, std::min(w, h) / 2);
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - radius, y + radius, radius, -M_PI / 2, 0);
    cairo_arc(cr, x + w - radius, y + h - radius, radius, 0, M_PI / 2);
    cairo_arc(cr, x + radius, y + h - radius, radius, M_PI / 2, M_PI);
    cairo_arc(cr, x + radius, y + radius, radius, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

} // namespace

KLVNotificationFlapMaskView::KLVNotificationFlapMaskView() {
    setBackgroundColor(platform::ui::Color::clear());
}

void KLVNotificationFlapMaskView::setRoundedView(std::weak_ptr<platform::ui::View> view,
                                                 const platform::ui::View* coordinates) {
    roundedView_ = std::move(view);
    // Held without ownership, so that view must outlive any drawing done with it.
    coordinates_ = coordinates;
    setNeedsDisplay();
}

void KLVNotificationFlapMaskView::setCornerRadius(double radius) {
    if (radius == cornerRadius_) {
        return;
    }
    cornerRadius_ = radius;
    setNeedsDisplay();
}

void KLVNotificationFlapMaskView::draw(platform::ui::GraphicsContext& ctx, const Rect&) {
    cairo_t* cr = ctx.cairo();
    cairo_save(cr);
    cairo_new_path(cr);
    bottomRoundedRectPath(cr, bounds(), cornerRadius_);
    auto rounded = roundedView_.lock();
    if (rounded && coordinates_) {
        roundedRectPath(cr, rounded->convert(rounded->bounds(), coordinates_),
                        rounded->layer().cornerRadius());
        // Even-odd leaves a point covered by both outlines unpainted, which cuts the hole; the
        // default winding rule would fill it, as both outlines run the same way round.
        // cairo_restore brings the earlier rule back.
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    }
    ctx.setColor(platform::ui::Color::black());
    cairo_fill(cr);
    cairo_restore(cr);
}

} // namespace payment
