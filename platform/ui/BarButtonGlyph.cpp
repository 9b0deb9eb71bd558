/*
 * Draws the icons for the refresh, add and stop items with vector strokes on a small square
 * canvas, in black. barButtonGlyph picks the drawing, and each call renders a new image.
 */
#include "platform/ui/BarButtonGlyph.h"

#include "platform/ui/GraphicsContext.h"

#include <cmath>

namespace platform::ui {

namespace {

constexpr double side = 22;

Image::Ptr refresh() {
    return Image::render({side, side}, 2, [](GraphicsContext& ctx) {
        cairo_t* cr = ctx.cairo();
        ctx.setColor(Color::black());
        cairo_set_line_width(cr, 2);
        // With y pointing down the arc runs clockwise from -60 to 279 degrees, which leaves a gap
        // of 21 degrees before the arrowhead.
        cairo_arc(cr, side / 2, side / 2, 7.5, -M_PI / 3, 1.55 * M_PI);
        cairo_stroke(cr);
        // The arrowhead sits where the arc starts, at about (14.75, 4.5).
        double ax = side / 2 + 7.5 * std::cos(-M_PI / 3);
        double ay = side / 2 + 7.5 * std::sin(-M_PI / 3);
        cairo_move_to(cr, ax + 4, ay - 4);
        cairo_line_to(cr, ax + 1, ay + 3.5);
        cairo_line_to(cr, ax - 5, ay - 1.5);
        cairo_close_path(cr);
        cairo_fill(cr);
    });
}

Image::Ptr add() {
    return Image::render({side, side}, 2, [](GraphicsContext& ctx) {
        ctx.line({side / 2, 3}, {side / 2, side - 3}, Color::black(), 2);
        ctx.line({3, side / 2}, {side - 3, side / 2}, Color::black(), 2);
    });
}

Image::Ptr stop() {
    return Image::render({side, side}, 2, [](GraphicsContext& ctx) {
        ctx.line({5, 5}, {side - 5, side - 5}, Color::black(), 2);
        ctx.line({side - 5, 5}, {5, side - 5}, Color::black(), 2);
    });
}

} // namespace

Image::Ptr barButtonGlyph(SystemItem item) {
    switch (item) {
    case SystemItem::Refresh:
        return refresh();
    case SystemItem::Add:
        return add();
    case SystemItem::Stop:
        return stop();
    // Callers must expect null here, also for items that have no word either, such as the spaces.
    default:
        return nullptr;
    }
}

} // namespace platform::ui
