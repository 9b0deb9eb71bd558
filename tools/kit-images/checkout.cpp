// Draws the checkout screens' icons of the payment package: the payment options' placeholder
// icon and the failed screen's warning and unknown-outcome pictures, at one and two pixels a point.
// Usage: kit_images_checkout <folder>
#include "tools/kit-images/IconWriter.h"

#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

using namespace platform::ui;

namespace {

// A grey card with a magnetic stripe.
void cardPlaceholder(cairo_t* cr) {
    cairo_set_source_rgb(cr, 0.75, 0.75, 0.75);
    cairo_set_line_width(cr, 2);
    double x = 4, y = 12, w = 52, h = 36, r = 5;
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
    cairo_stroke(cr);
    cairo_rectangle(cr, x, y + 8, w, 7);
    cairo_fill(cr);
}

// An orange triangle with an exclamation mark.
void warning(cairo_t* cr) {
    cairo_set_source_rgb(cr, 0.95, 0.55, 0.1);
    cairo_move_to(cr, 60, 8);
    cairo_line_to(cr, 112, 104);
    cairo_line_to(cr, 8, 104);
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_rectangle(cr, 55, 38, 10, 38);
    cairo_fill(cr);
    cairo_arc(cr, 60, 90, 6, 0, 2 * M_PI);
    cairo_fill(cr);
}

// A grey ring with a question mark.
void unknown(cairo_t* cr) {
    cairo_set_source_rgb(cr, 0.55, 0.55, 0.55);
    cairo_set_line_width(cr, 8);
    cairo_arc(cr, 60, 60, 50, 0, 2 * M_PI);
    cairo_stroke(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_arc(cr, 60, 46, 16, M_PI, 2.3 * M_PI);
    cairo_line_to(cr, 60, 70);
    cairo_stroke(cr);
    cairo_arc(cr, 60, 88, 5, 0, 2 * M_PI);
    cairo_fill(cr);
}

// A red disc with a white cross, drawn to fill the picture.
void failedDisc(cairo_t* cr, double size) {
    double c = size / 2, r = size * 0.45, arm = size * 0.18;
    cairo_set_source_rgb(cr, 0.85, 0.2, 0.2);
    cairo_arc(cr, c, c, r, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_set_line_width(cr, size * 0.08);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(cr, c - arm, c - arm);
    cairo_line_to(cr, c + arm, c + arm);
    cairo_move_to(cr, c + arm, c - arm);
    cairo_line_to(cr, c - arm, c + arm);
    cairo_stroke(cr);
}

} // namespace

int main(int argc, char** argv) {
    using kitimages::writeIcon;
    return kitimages::runIconProgram(argc, argv, [](const std::filesystem::path& folder) {
        return writeIcon(folder, "paymentMethodIcon-placeholder", {60, 60}, cardPlaceholder) &&
               writeIcon(folder, "payment-warning", {120, 120}, warning) &&
               writeIcon(folder, "payment-unknown", {120, 120}, unknown) &&
               writeIcon(folder, "walkthrough_failed", {120, 120},
                         [](cairo_t* cr) { failedDisc(cr, 120); }) &&
               writeIcon(folder, "walkthrough_failed_large", {240, 240},
                         [](cairo_t* cr) { failedDisc(cr, 240); });
    });
}
