/*
 * Lays out and paints a popover's rounded box, its triangular arrow and the content inset in the
 * box, all within one frame. setArrow stores the direction and tip position, then requests both
 * layout and redraw. layoutSubviews, draw and arrowPath take their geometry from boxRect, so
 * content, box and arrow agree for whichever edge carries the arrow.
 */
#include "platform/ui/PopoverView.h"

#include "platform/ui/GraphicsContext.h"

namespace platform::ui {

namespace {

const Color chrome = Color::rgb(0.16, 0.18, 0.22, 0.97);

} // namespace

PopoverView::PopoverView() : content_(make<View>()) {
    content_->setClipsToBounds(true);
    // Rounds the content by 10 - 6 / 2 = 7 points, a tighter corner than the box's because it sits
    // inside the border.
    content_->layer().setCornerRadius(cornerRadius - border / 2);
    addSubview(content_);
}

void PopoverView::setArrow(PopoverArrowDirection direction, double position) {
    direction_ = direction;
    arrowPosition_ = position;
    // The direction decides which edge gives up arrowHeight, so the content has to move too; a
    // redraw alone would leave it under the old box.
    setNeedsLayout();
    setNeedsDisplay();
}

// With bounds of 320 x 413 at the origin and the arrow up, the box starts at y 13 and measures 320
// x 400.
Rect PopoverView::boxRect() const {
    Rect box = bounds();
    switch (direction_) {
    case PopoverArrowUp:
        return {box.x(), box.y() + arrowHeight, box.width(), box.height() - arrowHeight};
    case PopoverArrowDown:
        return {box.x(), box.y(), box.width(), box.height() - arrowHeight};
    case PopoverArrowLeft:
        return {box.x() + arrowHeight, box.y(), box.width() - arrowHeight, box.height()};
    default:
        return {box.x(), box.y(), box.width() - arrowHeight, box.height()};
    }
}

void PopoverView::layoutSubviews() {
    Rect box = boxRect();
    content_->setFrame(
        {box.x() + border, box.y() + border, box.width() - 2 * border, box.height() - 2 * border});
}

void PopoverView::arrowPath(GraphicsContext& ctx) const {
    cairo_t* cr = ctx.cairo();
    Rect box = boxRect();
    double half = arrowWidth / 2, p = arrowPosition_;
    // One more point into the box than the arrow's height so the joint leaves no seam.
    switch (direction_) {
    case PopoverArrowUp:
        cairo_move_to(cr, p - half, box.y() + 1);
        cairo_line_to(cr, p, box.y() - arrowHeight);
        cairo_line_to(cr, p + half, box.y() + 1);
        break;
    case PopoverArrowDown:
        cairo_move_to(cr, p - half, box.maxY() - 1);
        cairo_line_to(cr, p, box.maxY() + arrowHeight);
        cairo_line_to(cr, p + half, box.maxY() - 1);
        break;
    case PopoverArrowLeft:
        cairo_move_to(cr, box.x() + 1, p - half);
        cairo_line_to(cr, box.x() - arrowHeight, p);
        cairo_line_to(cr, box.x() + 1, p + half);
        break;
    default:
        cairo_move_to(cr, box.maxX() - 1, p - half);
        cairo_line_to(cr, box.maxX() + arrowHeight, p);
        cairo_line_to(cr, box.maxX() - 1, p + half);
        break;
    }
    cairo_close_path(cr);
}

void PopoverView::draw(GraphicsContext& ctx, const Rect&) {
    ctx.fillRect(boxRect(), chrome, cornerRadius);
    arrowPath(ctx);
    ctx.setColor(chrome);
    cairo_fill(ctx.cairo());
}

} // namespace platform::ui
