// Draws the card reader screen's reader set-up bar button image, "payment-reader-setup", at 1x
// and 2x into the folder given as the only argument.
#include "tools/kit-images/IconWriter.h"

#include <cairo.h>

#include <cmath>

namespace {

constexpr double kSize = 24;

// A card terminal outline with a small gear at its lower right, in the bar's tint.
void paint(cairo_t* cr) {
    cairo_set_source_rgba(cr, 0.0, 0.48, 1.0, 1);
    cairo_set_line_width(cr, 1.8);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_rectangle(cr, 4, 2, 11, 19);
    cairo_stroke(cr);
    cairo_rectangle(cr, 6.5, 4.5, 6, 4);
    cairo_stroke(cr);
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            cairo_rectangle(cr, 6.2 + col * 2.6, 11 + row * 2.8, 1.6, 1.6);
        }
    }
    cairo_fill(cr);
    cairo_set_line_width(cr, 2.2);
    cairo_arc(cr, 18.5, 17.5, 3.2, 0, 6.2832);
    cairo_stroke(cr);
    for (int tooth = 0; tooth < 6; ++tooth) {
        double angle = tooth * 1.0472;
        cairo_move_to(cr, 18.5 + 3.2 * std::cos(angle), 17.5 + 3.2 * std::sin(angle));
        cairo_line_to(cr, 18.5 + 5.0 * std::cos(angle), 17.5 + 5.0 * std::sin(angle));
    }
    cairo_stroke(cr);
}

} // namespace

int main(int argc, char** argv) {
    return kitimages::runIconProgram(argc, argv, [](const std::filesystem::path& folder) {
        return kitimages::writeIcon(folder, "payment-reader-setup", {kSize, kSize}, paint);
    });
}
