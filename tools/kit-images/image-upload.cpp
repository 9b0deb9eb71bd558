// Draws the picture upload row's status icons, "checkmark-highlight" (the upload was stored)
// and "notificationbar-icon-declined" (it was refused), at 1x and 2x into the folder given as
// the only argument.
#include "tools/kit-images/IconWriter.h"

#include <cairo.h>

namespace {

constexpr double kSize = 24;
constexpr double kTurn = 6.283185307179586;

void disc(cairo_t* cr, double r, double g, double b) {
    cairo_set_source_rgba(cr, r, g, b, 1);
    cairo_arc(cr, kSize / 2, kSize / 2, kSize / 2 - 1, 0, kTurn);
    cairo_fill(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, 1);
    cairo_set_line_width(cr, 2.6);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
}

void checkmark(cairo_t* cr) {
    disc(cr, 0.20, 0.68, 0.33);
    cairo_move_to(cr, 6.5, 12.5);
    cairo_line_to(cr, 10.5, 16.5);
    cairo_line_to(cr, 17.5, 8);
    cairo_stroke(cr);
}

void declined(cairo_t* cr) {
    disc(cr, 0.86, 0.21, 0.20);
    cairo_move_to(cr, 8, 8);
    cairo_line_to(cr, 16, 16);
    cairo_move_to(cr, 16, 8);
    cairo_line_to(cr, 8, 16);
    cairo_stroke(cr);
}

} // namespace

int main(int argc, char** argv) {
    return kitimages::runIconProgram(argc, argv, [](const std::filesystem::path& folder) {
        return kitimages::writeIcon(folder, "checkmark-highlight", {kSize, kSize}, checkmark) &&
               kitimages::writeIcon(folder, "notificationbar-icon-declined", {kSize, kSize},
                                    declined);
    });
}
