// Draws the feedback icons of the payment package: the activity overlay's success and failure
// marks and the reader plug-in notices' pictures, each at one and two pixels a point.
// Usage: kit_images_feedback <folder>
#include "tools/kit-images/IconWriter.h"

#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

using namespace platform::ui;

namespace {

void ring(cairo_t* cr, double centre, double radius) {
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_set_line_width(cr, 3);
    cairo_arc(cr, centre, centre, radius, 0, 2 * M_PI);
    cairo_stroke(cr);
}

void successMark(cairo_t* cr) {
    ring(cr, 18.5, 16.5);
    cairo_set_line_width(cr, 3.5);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_move_to(cr, 10.5, 19);
    cairo_line_to(cr, 16, 24.5);
    cairo_line_to(cr, 26.5, 13);
    cairo_stroke(cr);
}

void failureMark(cairo_t* cr) {
    ring(cr, 18.5, 16.5);
    cairo_set_line_width(cr, 3.5);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(cr, 12.5, 12.5);
    cairo_line_to(cr, 24.5, 24.5);
    cairo_move_to(cr, 24.5, 12.5);
    cairo_line_to(cr, 12.5, 24.5);
    cairo_stroke(cr);
}

// A small reader with its audio plug; plugged in, the plug meets the socket.
void reader(cairo_t* cr, bool pluggedIn) {
    GraphicsContext ctx(cr);
    ctx.roundedRectPath({14, 8, 32, 32}, 6);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_fill(cr);
    ctx.roundedRectPath({22, 14, 16, 4}, 2);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    double plugTop = pluggedIn ? 40 : 47;
    cairo_rectangle(cr, 28, plugTop, 4, 6);
    cairo_rectangle(cr, 26.5, plugTop + 6, 7, 6);
    cairo_fill(cr);
    if (!pluggedIn) {
        cairo_set_line_width(cr, 3);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_move_to(cr, 8, 54);
        cairo_line_to(cr, 52, 4);
        cairo_stroke(cr);
    }
}

} // namespace

int main(int argc, char** argv) {
    using kitimages::writeIcon;
    return kitimages::runIconProgram(argc, argv, [](const std::filesystem::path& folder) {
        return writeIcon(folder, "network-success", {37, 37}, successMark) &&
               writeIcon(folder, "network-failed", {37, 37}, failureMark) &&
               writeIcon(folder, "cardReader-pluggedIn", {60, 60},
                         [](cairo_t* cr) { reader(cr, true); }) &&
               writeIcon(folder, "cardReader-pluggedOut", {60, 60},
                         [](cairo_t* cr) { reader(cr, false); });
    });
}
