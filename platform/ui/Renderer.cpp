#include "platform/ui/Renderer.h"

#include "platform/ui/GraphicsContext.h"

namespace platform::ui {

void Renderer::render(View& root, cairo_t* cr, bool offscreen) {
    root.layoutIfNeeded();
    renderView(root, cr, offscreen);
}

Image::Ptr Renderer::snapshot(View& view, double scale) {
    view.layoutIfNeeded();
    Rect frame = view.frame();
    return Image::render(frame.size, scale, [&](GraphicsContext& ctx) {
        cairo_translate(ctx.cairo(), -frame.x(), -frame.y());
        renderView(view, ctx.cairo(), true);
    });
}

void Renderer::renderView(View& v, cairo_t* cr, bool offscreen) {
    double alpha = v.presentationAlpha();
    if (v.isHidden() || alpha <= 0.001) {
        return;
    }
    Point c = v.presentationCenter();
    Size s = v.presentationSize();
    AffineTransform t = v.presentationTransform();
    cairo_matrix_t m{t.a, t.b, t.c, t.d, t.tx, t.ty};

    cairo_save(cr);
    cairo_translate(cr, c.x, c.y);
    cairo_transform(cr, &m);
    cairo_translate(cr, -s.width / 2, -s.height / 2);
    bool group = alpha < 1;
    if (group) {
        cairo_push_group(cr);
    }
    renderContent(v, cr, offscreen, {{0, 0}, s});
    if (group) {
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, alpha);
    }
    cairo_restore(cr);
}

void Renderer::renderContent(View& v, cairo_t* cr, bool offscreen, const Rect& local) {
    GraphicsContext ctx(cr, offscreen);
    const Layer& layer = v.layer();
    double radius = layer.cornerRadius();
    if (layer.shadowOpacity() > 0) {
        Size o = layer.shadowOffset();
        ctx.fillRect(local.offsetBy(o.width, o.height),
                     layer.shadowColor().withAlpha(layer.shadowOpacity() * 0.5), radius);
    }
    Color bg = v.presentationBackgroundColor();
    if (!bg.isClear()) {
        ctx.fillRect(local, bg, radius);
    }
    cairo_save(cr);
    if (v.clipsToBounds()) {
        ctx.roundedRectPath(local, radius);
        cairo_clip(cr);
    }
    Point scroll = v.bounds().origin;
    cairo_translate(cr, -scroll.x, -scroll.y);
    v.draw(ctx, {scroll, local.size});
    for (auto& sub : v.subviews()) {
        renderView(*sub, cr, offscreen);
    }
    cairo_restore(cr);
    if (layer.borderWidth() > 0) {
        ctx.strokeRect(local, layer.borderColor(), layer.borderWidth(), radius);
    }
}

} // namespace platform::ui
