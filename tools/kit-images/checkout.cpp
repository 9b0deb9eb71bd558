// Draws the checkout screens' icons of the payment package: the payment options' placeholder
// icon, at one and two pixels a point.
// Usage: kit_images_checkout <folder>
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Image.h"

#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

using namespace platform::ui;

namespace {

bool write(const std::filesystem::path& folder, const std::string& name, Size size,
           void (*paint)(cairo_t*)) {
    for (int scale : {1, 2}) {
        auto image = Image::render(size, scale, [&](GraphicsContext& ctx) { paint(ctx.cairo()); });
        std::string file = name + (scale == 2 ? "@2x.png" : ".png");
        auto png = image->pngData();
        std::ofstream out(folder / file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(png.data()), static_cast<long>(png.size()));
        if (!out) {
            std::fprintf(stderr, "could not write %s\n", file.c_str());
            return false;
        }
    }
    return true;
}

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

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    return write(argv[1], "paymentMethodIcon-placeholder", {60, 60}, cardPlaceholder) ? 0 : 1;
}
