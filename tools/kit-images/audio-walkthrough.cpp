// Draws the pictures of the audio cable walkthrough: a phone and the jack reader in the state
// each check screen asks about, at one and two pixels a point. The pictures it shares with the
// pairing walkthrough (power on, please wait, support, connected) are drawn with those.
// Usage: kit_images_audio-walkthrough <folder>
#include "tools/kit-images/IconWriter.h"

#include <cairo.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr double kWidth = 220;
constexpr double kHeight = 160;

void rgb(cairo_t* cr, int r, int g, int b) {
    cairo_set_source_rgb(cr, r / 255.0, g / 255.0, b / 255.0);
}

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    platform::ui::GraphicsContext(cr).roundedRectPath({x, y, w, h}, r);
}

// The phone on the left, its jack at the top edge.
void phone(cairo_t* cr) {
    rgb(cr, 71, 73, 77);
    roundedRect(cr, 20, 30, 70, 120, 10);
    cairo_fill(cr);
    rgb(cr, 247, 247, 247);
    cairo_rectangle(cr, 27, 45, 56, 90);
    cairo_fill(cr);
}

// The reader on the right with its display; `lit` shows it switched on.
void reader(cairo_t* cr, bool lit) {
    rgb(cr, 71, 73, 77);
    roundedRect(cr, 130, 40, 66, 110, 8);
    cairo_fill(cr);
    if (lit) {
        rgb(cr, 0, 165, 223);
    } else {
        rgb(cr, 120, 120, 120);
    }
    cairo_rectangle(cr, 138, 50, 50, 30);
    cairo_fill(cr);
    rgb(cr, 229, 229, 229);
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            cairo_rectangle(cr, 140 + column * 16, 90 + row * 16, 12, 10);
        }
    }
    cairo_fill(cr);
}

// The cable from the phone's jack to the reader; `plugged` joins it.
void cable(cairo_t* cr, bool plugged) {
    rgb(cr, 40, 40, 40);
    cairo_set_line_width(cr, 3);
    cairo_move_to(cr, 163, 40);
    cairo_curve_to(cr, 163, 5, 60, 0, 60, plugged ? 30 : 14);
    cairo_stroke(cr);
    if (!plugged) {
        cairo_rectangle(cr, 57, 14, 6, 8);
        cairo_fill(cr);
    }
}

void mark(cairo_t* cr, int r, int g, int b, const std::vector<std::pair<double, double>>& path) {
    rgb(cr, r, g, b);
    cairo_set_line_width(cr, 6);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_move_to(cr, path.front().first, path.front().second);
    for (size_t i = 1; i < path.size(); ++i) {
        cairo_line_to(cr, path[i].first, path[i].second);
    }
    cairo_stroke(cr);
}

void scene(cairo_t* cr, bool plugged, bool lit) {
    phone(cr);
    reader(cr, lit);
    cable(cr, plugged);
}

} // namespace

int main(int argc, char** argv) {
    return kitimages::runIconProgram(argc, argv, [](const std::filesystem::path& folder) {
        const platform::ui::Size size{kWidth, kHeight};
        const std::vector<std::pair<std::string, kitimages::Paint>> pictures{
            {"walkthrough_micro_off",
             [](cairo_t* cr) {
                 phone(cr);
                 rgb(cr, 71, 73, 77);
                 roundedRect(cr, 145, 50, 30, 55, 15);
                 cairo_fill(cr);
                 mark(cr, 240, 87, 0, {{130, 40}, {190, 120}});
             }},
            {"walkthrough_connect_cable",
             [](cairo_t* cr) {
                 scene(cr, false, false);
             }},
            {"walkthrough_volume",
             [](cairo_t* cr) {
                 scene(cr, true, true);
                 rgb(cr, 0, 165, 223);
                 for (int bar = 0; bar < 4; ++bar) {
                     cairo_rectangle(cr, 35 + bar * 11, 120 - bar * 10, 8, 10 + bar * 10);
                 }
                 cairo_fill(cr);
             }},
            {"walkthrough_mode_cable",
             [](cairo_t* cr) {
                 scene(cr, true, true);
                 rgb(cr, 255, 255, 255);
                 cairo_rectangle(cr, 150, 58, 26, 14);
                 cairo_fill(cr);
             }},
        };
        for (const auto& [name, paint] : pictures) {
            if (!kitimages::writeIcon(folder, name, size, paint)) {
                return false;
            }
        }
        return true;
    });
}
