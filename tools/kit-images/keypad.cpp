// Draws the till keypad's return key image, "custom_item_entry_return", at 1x and 2x into the
// folder given as the only argument.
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

bool write(const std::string& folder, int scale) {
    const int pixels = static_cast<int>(kSize) * scale;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixels, pixels);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, scale, scale);
    paint(cr);
    cairo_destroy(cr);
    std::string name = folder + "/custom_item_entry_return" + (scale > 1 ? "@2x" : "") + ".png";
    bool written = cairo_surface_write_to_png(surface, name.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return written;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    return write(argv[1], 1) && write(argv[1], 2) ? 0 : 1;
}
