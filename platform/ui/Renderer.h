#pragma once

#include "platform/ui/Image.h"
#include "platform/ui/View.h"

#include <cairo.h>

namespace platform::ui {

// Paints a view tree with cairo and pango: background, content, subviews, border, in that
// order, with the presentation values of running animations.
class Renderer {
public:
    // `cr` is in points of `root`'s superview (the window's for a window); the caller scales.
    static void render(View& root, cairo_t* cr, bool offscreen);
    // One view and its subviews alone, offscreen, on a transparent ground.
    static Image::Ptr snapshot(View& view, double scale);
    // What the view itself paints (background, content, subviews) in its own bounds, without
    // its transform or alpha.
    static Image::Ptr contentSnapshot(View& view, double scale);

private:
    static void renderView(View& v, cairo_t* cr, bool offscreen);
    static void renderContent(View& v, cairo_t* cr, bool offscreen, const Rect& local);
    // The content, or its running transition, cut out by the layer's mask when it has one.
    static void renderMaskedContent(View& v, cairo_t* cr, bool offscreen, const Rect& local);
    static void renderGradient(const LayerGradient& gradient, cairo_t* cr, const Rect& local,
                               double radius);
};

} // namespace platform::ui
