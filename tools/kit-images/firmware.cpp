// Draws the firmware update screen's success pictures, "walkthrough_connected" (a card reader
// with a check mark) and "success_chipsig" (a headphone-socket reader with a check mark), at 1x
// and 2x into the folder given as the only argument.
#include "tools/kit-images/IconWriter.h"

#include <cairo.h>

namespace {

constexpr double kSize = 96;

void checkMark(cairo_t* cr) {
    cairo_set_source_rgba(cr, 0.16, 0.66, 0.33, 1);
    cairo_arc(cr, 70, 70, 20, 0, 6.2832);
    cairo_fill(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, 1);
    cairo_set_line_width(cr, 5);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(cr, 60, 70);
    cairo_line_to(cr, 67, 77);
    cairo_line_to(cr, 80, 62);
    cairo_stroke(cr);
}

void readerBody(cairo_t* cr, double height) {
    cairo_set_source_rgba(cr, 0.25, 0.25, 0.28, 1);
    cairo_set_line_width(cr, 4);
    cairo_rectangle(cr, 18, 96 - height - 10, 44, height);
    cairo_stroke(cr);
}

void pinReader(cairo_t* cr) {
    readerBody(cr, 76);
    cairo_rectangle(cr, 25, 17, 30, 18);
    cairo_fill(cr);
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            cairo_rectangle(cr, 25 + col * 11, 42 + row * 10, 7, 6);
        }
    }
    cairo_fill(cr);
    checkMark(cr);
}

void jackReader(cairo_t* cr) {
    readerBody(cr, 40);
    cairo_set_line_width(cr, 4);
    cairo_move_to(cr, 40, 46);
    cairo_line_to(cr, 40, 24);
    cairo_stroke(cr);
    checkMark(cr);
}

} // namespace

int main(int argc, char** argv) {
    return kitimages::runIconProgram(argc, argv, [](const std::filesystem::path& folder) {
        return kitimages::writeIcon(folder, "walkthrough_connected", {kSize, kSize}, pinReader) &&
               kitimages::writeIcon(folder, "success_chipsig", {kSize, kSize}, jackReader);
    });
}
