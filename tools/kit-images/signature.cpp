// Draws the signature screen's clear-signature icon of the payment package at one and two
// pixels a point.
// Usage: kit_images_signature <folder>
#include "tools/kit-images/IconWriter.h"

#include <cairo.h>

#include <filesystem>

using namespace platform::ui;

namespace {

// A grey eraser-shaped key with a cross: the backspace look of "take it away".
void deleteIcon(cairo_t* cr) {
    cairo_set_source_rgb(cr, 0.55, 0.55, 0.55);
    cairo_set_line_width(cr, 2);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_move_to(cr, 4, 14);
    cairo_line_to(cr, 11, 6);
    cairo_line_to(cr, 26, 6);
    cairo_line_to(cr, 26, 22);
    cairo_line_to(cr, 11, 22);
    cairo_close_path(cr);
    cairo_stroke(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(cr, 14, 10);
    cairo_line_to(cr, 22, 18);
    cairo_move_to(cr, 22, 10);
    cairo_line_to(cr, 14, 18);
    cairo_stroke(cr);
}

} // namespace

int main(int argc, char** argv) {
    return kitimages::runIconProgram(argc, argv, [](const std::filesystem::path& folder) {
        return kitimages::writeIcon(folder, "payment-icon-delete", {30, 28}, deleteIcon);
    });
}
