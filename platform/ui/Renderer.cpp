/*
 * Walks a view tree and paints it with cairo. render and snapshot settle the layout first and then
 * enter renderView, which applies a view's position, transform and alpha. It hands over to
 * renderMaskedContent for the mask or a running transition, and renderContent paints the view
 * itself and calls renderView again for its subviews. Each step restores the cairo state and
 * groups it opened, so siblings start from the same state.
 */
#include "platform/ui/Renderer.h"

#include "platform/ui/GraphicsContext.h"
#include "platform/ui/TransitionAnimator.h"

namespace platform::ui {

void Renderer::render(View& root, cairo_t* cr, bool offscreen) {
    root.layoutIfNeeded();
    renderView(root, cr, offscreen);
}

Image::Ptr Renderer::snapshot(View& view, double scale) {
    view.layoutIfNeeded();
    Rect frame = view.frame();
    return Image::render(frame.size, scale, [&](GraphicsContext& ctx) {
        // renderView places the view by its position in the superview, so that offset is taken
        // out: a view at (40, 100) lands at (0, 0) of the image.
        cairo_translate(ctx.cairo(), -frame.x(), -frame.y());
        renderView(view, ctx.cairo(), true);
    });
}

Image::Ptr Renderer::contentSnapshot(View& view, double scale) {
    view.layoutIfNeeded();
    Size size = view.bounds().size;
    return Image::render(size, scale, [&](GraphicsContext& ctx) {
        // Entering below renderView and renderMaskedContent leaves out the view's own mask and
        // transition as well; subviews still get theirs.
        renderContent(view, ctx.cairo(), true, {{0, 0}, size});
    });
}

void Renderer::renderView(View& v, cairo_t* cr, bool offscreen) {
    double alpha = v.presentationAlpha();
    if (v.isHidden() || alpha <= 0.001 || TransitionAnimator::shared().holdsBack(v)) {
        return;
    }
    Point c = v.presentationCenter();
    Size s = v.presentationSize();
    AffineTransform t = v.presentationTransform();
    cairo_matrix_t m{t.a, t.b, t.c, t.d, t.tx, t.ty};

    cairo_save(cr);
    cairo_translate(cr, c.x, c.y);
    cairo_transform(cr, &m);
    // The origin goes to the centre before the transform, so rotation and scale turn about the
    // centre. With centre (50, 30), size 20 x 10 and no transform, the top left falls at (40, 25).
    cairo_translate(cr, -s.width / 2, -s.height / 2);
    // A translucent view is flattened first and faded once; otherwise overlapping subviews would
    // show through each other.
    bool group = alpha < 1;
    if (group) {
        cairo_push_group(cr);
    }
    renderMaskedContent(v, cr, offscreen, {{0, 0}, s});
    if (group) {
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, alpha);
    }
    cairo_restore(cr);
}

void Renderer::renderMaskedContent(View& v, cairo_t* cr, bool offscreen, const Rect& local) {
    const auto& mask = v.layer().mask();
    if (mask) {
        cairo_push_group(cr);
    }
    auto paint = [&] {
        renderContent(v, cr, offscreen, local);
    };
    // A false result means no transition painted the view, so the plain painting is done here.
    if (!TransitionAnimator::shared().paint(v, cr, local.size, offscreen, paint)) {
        paint();
    }
    if (!mask) {
        return;
    }
    cairo_pattern_t* content = cairo_pop_group(cr);
    cairo_push_group(cr);
    // The mask lies in content coordinates, so it needs the same scroll shift that renderContent
    // gives the subviews.
    cairo_translate(cr, -v.bounds().origin.x, -v.bounds().origin.y);
    renderView(*mask, cr, offscreen);
    cairo_pattern_t* alpha = cairo_pop_group(cr);
    cairo_set_source(cr, content);
    cairo_mask(cr, alpha);
    // Popping a group hands ownership of the pattern to the caller, so both are released here.
    cairo_pattern_destroy(alpha);
    cairo_pattern_destroy(content);
}

void Renderer::renderGradient(const LayerGradient& gradient, cairo_t* cr, const Rect& local,
                              double radius) {
    const auto& colors = gradient.colors;
    if (colors.empty()) {
        return;
    }
    // Locations count only when there is one per colour. Otherwise the stops are spread evenly,
    // three colours at 0, 0.5 and 1, and a single colour goes to 0 to avoid dividing by zero.
    bool placed = gradient.locations.size() == colors.size();
    cairo_pattern_t* pattern =
        cairo_pattern_create_linear(local.x() + gradient.startPoint.x * local.width(),
                                    local.y() + gradient.startPoint.y * local.height(),
                                    local.x() + gradient.endPoint.x * local.width(),
                                    local.y() + gradient.endPoint.y * local.height());
    for (size_t i = 0; i < colors.size(); ++i) {
        double at = placed ? gradient.locations[i]
                           : (colors.size() == 1 ? 0 : double(i) / double(colors.size() - 1));
        const Color& c = colors[i];
        cairo_pattern_add_color_stop_rgba(pattern, at, c.r, c.g, c.b, c.a);
    }
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    GraphicsContext ctx(cr);
    ctx.roundedRectPath(local, radius);
    cairo_set_source(cr, pattern);
    cairo_fill(cr);
    cairo_pattern_destroy(pattern);
}

void Renderer::renderContent(View& v, cairo_t* cr, bool offscreen, const Rect& local) {
    GraphicsContext ctx(cr, offscreen);
    const Layer& layer = v.layer();
    double radius = layer.cornerRadius();
    if (layer.shadowOpacity() > 0) {
        Size o = layer.shadowOffset();
        // The shadow is a shifted copy of the box without blur, at half the layer's opacity: 0.4
        // paints at 0.2.
        ctx.fillRect(local.offsetBy(o.width, o.height),
                     layer.shadowColor().withAlpha(layer.shadowOpacity() * 0.5), radius);
    }
    Color bg = v.presentationBackgroundColor();
    if (!bg.isClear()) {
        ctx.fillRect(local, bg, radius);
    }
    if (layer.gradient()) {
        renderGradient(*layer.gradient(), cr, local, radius);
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
    // Ends the clip and the scroll shift, so the border stays on the view's edge, over the
    // subviews.
    cairo_restore(cr);
    if (layer.borderWidth() > 0) {
        ctx.strokeRect(local, layer.borderColor(), layer.borderWidth(), radius);
    }
}

} // namespace platform::ui
