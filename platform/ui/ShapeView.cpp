/*
 * Draws a stored path with a fill and a stroke, letting layer animations replace an oval's box and
 * the fill colour for the frame being drawn. The setters store a value and ask for a redraw; draw
 * looks up the animated values each time and leaves the stored ones as they are.
 */
#include "platform/ui/ShapeView.h"

#include "platform/ui/GraphicsContext.h"

namespace platform::ui {

void ShapeView::setPath(ShapePath path) {
    path_ = std::move(path);
    ovalBox_.reset();
    setNeedsDisplay();
}

void ShapeView::setOvalPath(const Rect& box) {
    ShapePath oval;
    oval.addEllipse(box);
    setPath(std::move(oval));
    // Has to follow setPath, which clears the box; without a box the oval would ignore "path"
    // animations.
    ovalBox_ = box;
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
    // Declared outside the branch because `path` may point to it until the drawing ends.
    ShapePath animated;
    const ShapePath* path = &path_;
    const auto box = layer().presentationValue("path");
    if (ovalBox_ && box && std::holds_alternative<Rect>(*box)) {
        animated.addEllipse(std::get<Rect>(*box));
        path = &animated;
    }
    const auto fillValue = layer().presentationValue("fillColor");
    const Color fill = fillValue && std::holds_alternative<Color>(*fillValue)
                           ? std::get<Color>(*fillValue)
                           : fill_;
    cairo_t* cr = ctx.cairo();
    cairo_save(cr);
    path->apply(cr);
    cairo_set_fill_rule(cr, rule_ == FillRule::EvenOdd ? CAIRO_FILL_RULE_EVEN_ODD
                                                       : CAIRO_FILL_RULE_WINDING);
    if (!fill.isClear()) {
        ctx.setColor(fill);
        // Keeps the path for the stroke, which is painted over the fill's edge.
        cairo_fill_preserve(cr);
    }
    if (!stroke_.isClear() && lineWidth_ > 0) {
        ctx.setColor(stroke_);
        cairo_set_line_width(cr, lineWidth_);
        cairo_stroke_preserve(cr);
    }
    // cairo_restore does not cover the current path, so it is emptied here.
    cairo_new_path(cr);
    cairo_restore(cr);
}

} // namespace platform::ui
