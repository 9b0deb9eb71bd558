// Draws the till keypad's return key image, "custom_item_entry_return", at 1x and 2x into the
// folder given as the only argument.
#include "tools/kit-images/IconWriter.h"

#include <cairo.h>

#include <cstdio>
#include <string>

namespace {

constexpr double kSize = 24;

// A white hooked arrow: down from the top right, then left to an arrowhead.
void paint(cairo_t* cr) {
    cairo_set_source_rgba(cr, 1, 1, 1, 1);
    cairo_set_line_width(cr, 2.5);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_move_to(cr, 19, 4);
    cairo_line_to(cr, 19, 15);
    cairo_line_to(cr, 6, 15);
    cairo_stroke(cr);
    cairo_move_to(cr, 4, 15);
    cairo_line_to(cr, 10, 10);
    cairo_line_to(cr, 10, 20);
    cairo_close_path(cr);
    cairo_fill(cr);
}

} // namespace

int main(int argc, char** argv) {
    return kitimages::runIconProgram(argc, argv, [](const std::filesystem::path& folder) {
        return kitimages::writeIcon(folder, "custom_item_entry_return", {kSize, kSize}, paint);
    });
}
