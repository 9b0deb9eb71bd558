// Draws the code-entry boxes of the payment package: an empty box and a box holding a digit's
// dot, each at one and two pixels a point.
// Usage: kit_images_login <folder>
#include "tools/kit-images/IconWriter.h"

#include <cairo.h>

#include <cmath>
#include <filesystem>

namespace {

void box(cairo_t* cr, bool filled) {
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_rectangle(cr, 1, 1, 42, 42);
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, 0.55, 0.6, 0.65);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    if (filled) {
        cairo_set_source_rgb(cr, 0.15, 0.2, 0.25);
        cairo_arc(cr, 22, 22, 7, 0, 2 * M_PI);
        cairo_fill(cr);
    }
}

} // namespace

int main(int argc, char** argv) {
    using kitimages::writeIcon;
    return kitimages::runIconProgram(argc, argv, [](const std::filesystem::path& folder) {
        return writeIcon(folder, "code-box", {44, 44}, [](cairo_t* cr) { box(cr, false); }) &&
               writeIcon(folder, "code-box-filled", {44, 44}, [](cairo_t* cr) { box(cr, true); });
    });
}
