#include "platform/ui/ShapeView.h"

#include "platform/ui/GraphicsContext.h"

namespace platform::ui {

void ShapeView::setPath(ShapePath path) {
    path_ = std::move(path);
    setNeedsDisplay();
}

void ShapeView::setFillColor(const Color& c) {
    fill_ = c;
    setNeedsDisplay();
}

void ShapeView::setStrokeColor(const Color& c) {
    stroke_ = c;
    setNeedsDisplay();
}

void ShapeView::setLineWidth(double w) {
    lineWidth_ = w;
    setNeedsDisplay();
}

void ShapeView::setFillRule(FillRule rule) {
    rule_ = rule;
    setNeedsDisplay();
}

void ShapeView::draw(GraphicsContext& ctx, const Rect&) {
    if (path_.isEmpty()) {
        return;
    }
    cairo_t* cr = ctx.cairo();
    cairo_save(cr);
    path_.apply(cr);
    cairo_set_fill_rule(cr, rule_ == FillRule::EvenOdd ? CAIRO_FILL_RULE_EVEN_ODD
                                                       : CAIRO_FILL_RULE_WINDING);
    if (!fill_.isClear()) {
        ctx.setColor(fill_);
        cairo_fill_preserve(cr);
    }
    if (!stroke_.isClear() && lineWidth_ > 0) {
        ctx.setColor(stroke_);
        cairo_set_line_width(cr, lineWidth_);
        cairo_stroke_preserve(cr);
    }
    cairo_new_path(cr);
    cairo_restore(cr);
}

} // namespace platform::ui
