/*
 * Paints the area between a corner and a quarter circle, leaving the rest of the view clear. The
 * position decides both the circle's centre and the margins that give way on resizing; changes of
 * colour, position or bounds request a redraw.
 */
#include "payment/NRVUIElements/NRVCornerView.h"

#include "platform/ui/GraphicsContext.h"

#include <numbers>

namespace payment {

using namespace platform::ui;

// True if at least one bit is shared: mask 5 contains positions 1 and 4 but not 2.
bool NRVCornerPositionMaskContainsPosition(int mask, int position) {
    return (mask & position) != 0;
}

NRVCornerView::NRVCornerView() {
    setupView();
}

NRVCornerView::NRVCornerView(const Rect& frame) : View(frame) {
    setupView();
}

void NRVCornerView::setupView() {
    setBackgroundColor(Color::clear());
    setCornerPosition(NRVCornerPositionTopLeft);
}

std::shared_ptr<NRVCornerView> NRVCornerView::cornerViewWithPosition(int position) {
    auto view = make<NRVCornerView>(Rect{});
    view->setCornerPosition(position);
    return view;
}

void NRVCornerView::setCornerColor(const Color& c) {
    cornerColor_ = c;
    setNeedsDisplay();
}

void NRVCornerView::setCornerPosition(int position) {
    cornerPosition_ = position;
    switch (position) {
    case NRVCornerPositionTopLeft:
        // The margins opposite the corner give way, so the view stays in its corner when the
        // superview grows.
        autoresizingMask_ = NRVCornerMarginRight | NRVCornerMarginBottom;
        break;
    case NRVCornerPositionTopRight:
        autoresizingMask_ = NRVCornerMarginLeft | NRVCornerMarginBottom;
        break;
    case NRVCornerPositionBottomRight:
        autoresizingMask_ = NRVCornerMarginLeft | NRVCornerMarginTop;
        break;
    case NRVCornerPositionBottomLeft:
        autoresizingMask_ = NRVCornerMarginRight | NRVCornerMarginTop;
        break;
    default:
        autoresizingMask_ = NRVCornerMarginLeft;
        break;
    }
    setNeedsDisplay();
}

void NRVCornerView::setBounds(const Rect& bounds) {
    View::setBounds(bounds);
    setNeedsDisplay();
}

Point NRVCornerView::circleCentre() const {
    double w = bounds().width();
    double h = bounds().height();
    switch (cornerPosition_) {
    case NRVCornerPositionTopLeft:
        return {w, h};
    case NRVCornerPositionTopRight:
        return {0, h};
    case NRVCornerPositionBottomLeft:
        return {w, 0};
    // Bottom right lands here, as does a value that is not a single known position.
    default:
        return {0, 0};
    }
}

void NRVCornerView::draw(GraphicsContext& ctx, const Rect&) {
    cairo_t* cr = ctx.cairo();
    double w = bounds().width();
    Point c = circleCentre();
    double h = bounds().height();
    cairo_save(cr);
    cairo_new_path(cr);
    // The radius is the width, so the arc meets both edges only in a square view. Under the
    // even-odd rule, points inside both circle and rectangle are left out: in a 10 by 10 top-left
    // view centred on (10, 10), (1, 1) is painted and (5, 5) is not.
    cairo_arc(cr, c.x, c.y, w, 0, 2 * std::numbers::pi);
    cairo_close_path(cr);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_clip(cr);
    // Only the rectangle is filled: the parts of the circle outside it stay unpainted.
    cairo_rectangle(cr, 0, 0, w, h);
    ctx.setColor(cornerColor_);
    cairo_fill(cr);
    cairo_restore(cr);
}

} // namespace payment
