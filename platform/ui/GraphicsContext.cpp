/*
 * Draws the basic shapes, text and images on a cairo context. Filled and stroked rects share
 * roundedRectPath(), which replaces the current path; the colour is set afterwards and stays as
 * the context's source.
 */
#include "platform/ui/GraphicsContext.h"

#include <algorithm>
#include <cmath>

namespace platform::ui {

void GraphicsContext::roundedRectPath(const Rect& r, double radius) {
    cairo_new_path(cr_);
    // Corners cannot exceed half the shorter side: a 100 by 20 rect with radius 50 gets 10, which
    // makes round ends.
    double rad = std::min({radius, r.width() / 2, r.height() / 2});
    if (rad <= 0) {
        cairo_rectangle(cr_, r.x(), r.y(), r.width(), r.height());
        return;
    }
    cairo_new_sub_path(cr_);
    // The arcs run clockwise from the top right corner; cairo joins each to the next with a
    // straight edge, and closing the path adds the last one.
    cairo_arc(cr_, r.maxX() - rad, r.minY() + rad, rad, -M_PI / 2, 0);
    cairo_arc(cr_, r.maxX() - rad, r.maxY() - rad, rad, 0, M_PI / 2);
    cairo_arc(cr_, r.minX() + rad, r.maxY() - rad, rad, M_PI / 2, M_PI);
    cairo_arc(cr_, r.minX() + rad, r.minY() + rad, rad, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr_);
}

void GraphicsContext::fillRect(const Rect& r, const Color& c, double radius) {
    roundedRectPath(r, radius);
    setColor(c);
    cairo_fill(cr_);
}

void GraphicsContext::strokeRect(const Rect& r, const Color& c, double width, double radius) {
    // Cairo centres a stroke on its path, so the path moves in by half the width to keep the line
    // inside `r`: width 2 and radius 8 give an inset of 1 and radius 7.
    roundedRectPath(r.insetBy(width / 2, width / 2), std::max(0.0, radius - width / 2));
    setColor(c);
    cairo_set_line_width(cr_, width);
    cairo_stroke(cr_);
}

void GraphicsContext::line(Point from, Point to, const Color& c, double width) {
    cairo_new_path(cr_);
    cairo_move_to(cr_, from.x, from.y);
    cairo_line_to(cr_, to.x, to.y);
    setColor(c);
    cairo_set_line_width(cr_, width);
    cairo_stroke(cr_);
}

Size GraphicsContext::drawText(const std::string& text, const Rect& r, const TextStyle& style,
                               const Color& c) {
    TextLayout layout(cr_, text, style, r.width());
    Size s = layout.size();
    setColor(c);
    // Text of height 20 in a rect of 40 starts 10 down; taller text starts at the top edge.
    layout.show({r.x(), r.y() + std::max(0.0, (r.height() - s.height) / 2)});
    return s;
}

void GraphicsContext::drawImage(const Image& image, const Rect& r, double alpha) {
    Size s = image.size();
    if (s.width <= 0 || s.height <= 0) {
        return;
    }
    cairo_save(cr_);
    cairo_translate(cr_, r.x(), r.y());
    cairo_scale(cr_, r.width() / image.pixelWidth(), r.height() / image.pixelHeight());
    cairo_set_source_surface(cr_, image.surface(), 0, 0);
    // Scaled pictures keep their edge pixels instead of fading into transparency.
    cairo_pattern_set_extend(cairo_get_source(cr_), CAIRO_EXTEND_PAD);
    cairo_rectangle(cr_, 0, 0, image.pixelWidth(), image.pixelHeight());
    // Scaling has made one unit one image pixel, so this clip covers exactly `r`. Without it the
    // padded edges would be painted beyond the picture.
    cairo_clip(cr_);
    cairo_paint_with_alpha(cr_, alpha);
    cairo_restore(cr_);
}

} // namespace platform::ui
