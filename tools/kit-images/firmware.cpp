// Draws the firmware update screen's success picture for the headphone-socket reader,
// "success_chipsig" (the reader with a check mark), at 1x and 2x into the folder given as the only
// argument. Its picture for the other readers, "walkthrough_connected", is the pairing
// walkthrough's.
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
        return kitimages::writeIcon(folder, "success_chipsig", {kSize, kSize}, jackReader);
    });
}
