// Draws the card reader pictures of the card reader screen and their animation parts: the
// Bluetooth readers (connected or not), the DEZ+ reader in its connection states, the audio-jack
// readers, cards, lights, PIN stars, a phone, the microphone help icons and the app icons, at
// one and two pixels a point.
// Usage: kit_images_reader-pictures <bundle folder> <app resources folder>
#include "tools/kit-images/IconWriter.h"

#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

using namespace platform::ui;
using kitimages::Paint;

namespace {

// A colour in cairo's terms, each channel running from 0 to 1. Opacity is kept out of it, so the
// same colour can be painted solid or faded.
struct Rgb {
    double r, g, b;
};

// Only builds the path; the caller paints it. The four quarter arcs run clockwise on screen from
// the top right corner, and cairo links the end of each to the start of the next, which makes the
// straight sides. The radius must not exceed half the shorter side, or the corners would overlap.
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    // Without a fresh sub-path, cairo_arc would draw a line from any current point to the first
    // corner.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

// Uses up the current path, so each shape needs its own path before the next call. The colour
// stays set as the source afterwards.
void fill(cairo_t* cr, Rgb c, double alpha = 1) {
    cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha);
    cairo_fill(cr);
}

// A hand-held PIN reader of 140 x 220 pt: body, display, a 4 x 4 keypad whose key centres lie
// where the PIN driver puts its key light, and four status lights at 86 % of the height.
constexpr double readerW = 140, readerH = 220;

// Paints back to front: body, display, label, keys and, for a reader that is not connected, a red
// cross. Coordinates are absolute points on a readerW by readerH canvas, so writeIcon must be
// given that same size.
void pinReader(cairo_t* cr, Rgb body, bool connected, const std::string& screenText) {
    roundedRect(cr, 4, 4, readerW - 8, readerH - 8, 16);
    fill(cr, body, connected ? 1 : 0.45);
    roundedRect(cr, 20, 22, readerW - 40, 70, 6);
    fill(cr, connected ? Rgb{0.55, 0.8, 0.95} : Rgb{0.6, 0.6, 0.6});
    // The display's fill left its own colour as the source, so the label would vanish into it
    // without this.
    cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, 12);
    // The point given to cairo_show_text is the left end of the text's baseline, not its top
    // corner.
    cairo_move_to(cr, 28, 62);
    cairo_show_text(cr, screenText.c_str());
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            // Key centres are shares of the reader's size. Columns run from 0.305 * 140 = 42.7 to
            // 0.689 * 140 = 96.5, and rows from 0.635 * 220 = 139.7 to 0.863 * 220 = 189.9.
            // Changing these shares moves the keys away from the key light.
            double cx = (0.305 + 0.128 * column) * readerW;
            double cy = (0.635 + 0.076 * row) * readerH;
            roundedRect(cr, cx - 7, cy - 6, 14, 12, 3);
            fill(cr, {0.85, 0.85, 0.85}, connected ? 1 : 0.6);
        }
    }
    if (!connected) {
        // Beside the label rather than over it, and below the battery warning's corner.
        cairo_set_source_rgb(cr, 0.8, 0.15, 0.15);
        cairo_set_line_width(cr, 5);
        // The 5 pt line reaches about 1.8 pt past its end points, so the cross starts near y 44
        // while the battery ends at y 40.
        cairo_move_to(cr, 76, 46);
        cairo_line_to(cr, 108, 78);
        cairo_move_to(cr, 108, 46);
        cairo_line_to(cr, 76, 78);
        cairo_stroke(cr);
    }
}

// Binds the arguments into a painter that needs only the cairo context. Capturing by value gives
// the closure its own copy of the text, not a reference to the caller's string.
Paint reader(Rgb body, bool connected, const std::string& text) {
    return [=](cairo_t* cr) {
        pinReader(cr, body, connected, text);
    };
}

// The DEZ+ reader with its cable at the bottom when plugged.
Paint pinPlus(bool plugged, bool connected, bool bluetoothOff) {
    // bluetoothOff changes only the label; the faded body and the cross depend on connected alone.
    return [=](cairo_t* cr) {
        pinReader(cr, {0.2, 0.2, 0.22}, connected, bluetoothOff ? "BT off" : "DEZ+");
        if (plugged) {
            cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
            // Centred on the width, from y 212 to the canvas edge at 220. The body ends at 216, so
            // the cable overlaps it by 4 pt and leaves no gap.
            cairo_rectangle(cr, readerW / 2 - 4, readerH - 8, 8, 8);
            cairo_fill(cr);
        }
    };
}

// The battery warning overlay: a red battery in the reader's display corner.
void batteryWarning(cairo_t* cr) {
    // Uses pinReader's coordinates and is written at the full reader size, so the two pictures
    // line up when laid over each other.
    cairo_set_source_rgb(cr, 0.85, 0.15, 0.1);
    cairo_rectangle(cr, 96, 28, 22, 12);
    cairo_fill(cr);
    cairo_rectangle(cr, 118, 31, 3, 6);
    cairo_fill(cr);
}

// A card of 86 x 54 pt with a mark naming the way it is presented.
Paint card(Rgb colour, int mark) {
    // The mark is painted after the card's colour, so it lies on top. A number without a case
    // leaves the card plain.
    return [=](cairo_t* cr) {
        roundedRect(cr, 1, 1, 84, 52, 5);
        fill(cr, colour);
        cairo_set_source_rgb(cr, 1, 1, 1);
        switch (mark) {
        case 0: // chip
            roundedRect(cr, 12, 18, 16, 12, 2);
            cairo_set_source_rgb(cr, 0.95, 0.8, 0.3);
            cairo_fill(cr);
            break;
        case 1: // contactless waves
            cairo_set_line_width(cr, 2.5);
            for (int i = 0; i < 3; ++i) {
                // Three quarter arcs open to the right around (60, 27), with radii 6, 12 and 18.
                // Each is stroked by itself, because arcs gathered in one path would be joined by
                // straight lines.
                cairo_arc(cr, 60, 27, 6.0 + 6 * i, -M_PI / 4, M_PI / 4);
                cairo_stroke(cr);
            }
            break;
        case 2: // stripe
            cairo_set_source_rgb(cr, 0.05, 0.05, 0.05);
            // Starts at y 8, below the rounded corners that end at y 6, so the stripe can run the
            // card's full width without sticking out.
            cairo_rectangle(cr, 1, 8, 84, 10);
            cairo_fill(cr);
            break;
        default:
            break;
        }
    };
}

// The half point taken off the radius keeps the edge inside the canvas: at size 12 the disc spans
// 0.5 to 11.5.
void disc(cairo_t* cr, double size, Rgb colour) {
    cairo_arc(cr, size / 2, size / 2, size / 2 - 0.5, 0, 2 * M_PI);
    fill(cr, colour);
}

// Ten corners, 36 degrees apart, alternate between radius 7 (tips) and 3 (notches) around (7, 7).
// The first lies straight up at (7, 0), the second near (8.8, 4.6).
void star(cairo_t* cr) {
    cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
    for (int i = 0; i < 10; ++i) {
        double r = i % 2 == 0 ? 7 : 3;
        double a = -M_PI / 2 + i * M_PI / 5;
        double x = 7 + r * std::cos(a), y = 7 + r * std::sin(a);
        // Only the first corner may start the path; a move at every corner would leave nothing to
        // fill.
        i == 0 ? cairo_move_to(cr, x, y) : cairo_line_to(cr, x, y);
    }
    cairo_close_path(cr);
    cairo_fill(cr);
}

// Two points wider and one point taller than a pinReader key on each side, and slightly
// see-through so that the key still shows beneath it.
void keyLight(cairo_t* cr) {
    roundedRect(cr, 1, 1, 18, 14, 4);
    fill(cr, {1.0, 0.85, 0.2}, 0.85);
}

void phone(cairo_t* cr) {
    roundedRect(cr, 2, 2, 56, 116, 10);
    fill(cr, {0.15, 0.15, 0.18});
    roundedRect(cr, 7, 14, 46, 88, 3);
    fill(cr, {0.45, 0.75, 0.95});
}

// The audio-jack reader seen from the front or the back: a square head with a card slot on
// top and the plug below.
Paint datecsReader(bool back) {
    // Both sides share one outline and differ only in the grey of the head, so the two pictures
    // can replace each other without a jump.
    return [=](cairo_t* cr) {
        roundedRect(cr, 10, 20, 100, 70, 10);
        fill(cr, back ? Rgb{0.3, 0.3, 0.32} : Rgb{0.2, 0.2, 0.22});
        cairo_set_source_rgb(cr, 0.05, 0.05, 0.05);
        // The head spans x 10 to 110 with corners of 10, so a slot from 20 to 100 exactly fills
        // the straight part of its top edge.
        cairo_rectangle(cr, 20, 20, 80, 5);
        cairo_fill(cr);
        cairo_set_source_rgb(cr, 0.75, 0.75, 0.78);
        cairo_rectangle(cr, 56, 90, 8, 26);
        cairo_fill(cr);
    };
}

// A card standing upright, 80 x 120 pt, chip at the bottom end that enters the slot.
Paint datecsCard(bool back) {
    // The two sides differ only in their shade of blue.
    return [=](cairo_t* cr) {
        roundedRect(cr, 1, 1, 78, 118, 6);
        fill(cr, back ? Rgb{0.2, 0.45, 0.8} : Rgb{0.25, 0.55, 0.9});
        roundedRect(cr, 30, 88, 18, 14, 2);
        fill(cr, {0.95, 0.8, 0.3});
    };
}

// The canvas is 40 pt taller than the reader's own, which leaves room for the arrow. Its tip at y
// 124 stops 8 pt below the plug, which ends at 116.
void attachReader(cairo_t* cr) {
    datecsReader(false)(cr);
    cairo_set_source_rgb(cr, 0.95, 0.55, 0.1);
    cairo_set_line_width(cr, 4);
    cairo_move_to(cr, 60, 150);
    cairo_line_to(cr, 60, 124);
    cairo_move_to(cr, 50, 134);
    cairo_line_to(cr, 60, 124);
    cairo_line_to(cr, 70, 134);
    cairo_stroke(cr);
}

void notDetected(cairo_t* cr) {
    datecsReader(false)(cr);
    cairo_set_source_rgb(cr, 0.55, 0.55, 0.55);
    cairo_set_line_width(cr, 6);
    // With half the line width added, the ring reaches 57 pt from the centre and stays inside the
    // 120 pt canvas. The slash ends 53.7 pt out, within the ring's own stroke.
    cairo_arc(cr, 60, 60, 54, 0, 2 * M_PI);
    cairo_move_to(cr, 22, 98);
    cairo_line_to(cr, 98, 22);
    cairo_stroke(cr);
}

// A rounded square icon with a simple glyph, for the settings steps and the app.
Paint tile(Rgb colour, int glyph, double size) {
    // Every measure is a share of size, so one glyph serves all sizes. The size must equal the
    // canvas given to writeIcon.
    return [=](cairo_t* cr) {
        roundedRect(cr, 0, 0, size, size, size * 0.22);
        fill(cr, colour);
        cairo_set_source_rgb(cr, 1, 1, 1);
        double c = size / 2;
        switch (glyph) {
        case 0: // cog
            cairo_set_line_width(cr, size * 0.12);
            cairo_arc(cr, c, c, size * 0.24, 0, 2 * M_PI);
            cairo_stroke(cr);
            break;
        case 1: // hand
            cairo_rectangle(cr, c - size * 0.15, c - size * 0.25, size * 0.3, size * 0.5);
            cairo_fill(cr);
            break;
        case 2: // microphone
            // The corner radius is half the width, which turns both ends into half circles. The
            // stem below begins at 0.58, just where this shape ends.
            roundedRect(cr, c - size * 0.1, size * 0.18, size * 0.2, size * 0.4, size * 0.1);
            cairo_fill(cr);
            cairo_rectangle(cr, c - size * 0.03, size * 0.58, size * 0.06, size * 0.2);
            cairo_fill(cr);
            break;
        default: // the app: a till drawer
            cairo_rectangle(cr, size * 0.2, size * 0.45, size * 0.6, size * 0.3);
            cairo_fill(cr);
            cairo_rectangle(cr, size * 0.3, size * 0.22, size * 0.4, size * 0.18);
            cairo_fill(cr);
            break;
        }
    };
}

// Writes the pictures in order and stops at the first failure, because && skips the calls that
// follow. Pictures already written stay in the folder.
bool bundlePictures(const std::filesystem::path& folder) {
    using kitimages::writeIcon;
    const Size readerSize{readerW, readerH};
    const Rgb air{0.15, 0.15, 0.17};
    const Rgb lite{0.9, 0.9, 0.92};
    bool ok = true;
    for (bool connected : {true, false}) {
        std::string suffix = connected ? "" : "-unconnected";
        ok = ok &&
             writeIcon(folder, "payment-kelvoair" + suffix, readerSize,
                       reader(air, connected, "Air")) &&
             writeIcon(folder, "payment-kelvoairlite" + suffix, readerSize,
                       reader(lite, connected, "Lite"));
    }
    // Some names share a picture: "unplugged" and "bt-unconnected" pass the same arguments. The
    // battery picture uses readerSize too, as it is drawn in the reader's coordinates.
    return ok &&
           writeIcon(folder, "payment-pinplus-unplugged", readerSize,
                     pinPlus(false, false, false)) &&
           writeIcon(folder, "payment-pinplus-plugged", readerSize, pinPlus(true, false, false)) &&
           writeIcon(folder, "payment-pinplus-connected", readerSize, pinPlus(true, true, false)) &&
           writeIcon(folder, "payment-pinplus-bt-nobluetooth", readerSize,
                     pinPlus(false, false, true)) &&
           writeIcon(folder, "payment-pinplus-bt-unconnected", readerSize,
                     pinPlus(false, false, false)) &&
           writeIcon(folder, "payment-pinplus-bt-connected", readerSize,
                     pinPlus(false, true, false)) &&
           writeIcon(folder, "payment-pinplus-battery-complete", readerSize, batteryWarning) &&
           writeIcon(folder, "payment-kelvoair-led", {12, 12},
                     [](cairo_t* cr) {
                         disc(cr, 12, {0.2, 0.85, 0.3});
                     }) &&
           writeIcon(folder, "payment-kelvoair-led-nonnfc", {12, 12},
                     [](cairo_t* cr) {
                         disc(cr, 12, {0.2, 0.55, 0.95});
                     }) &&
           writeIcon(folder, "payment-kelvoair-chip", {86, 54}, card({0.2, 0.45, 0.8}, 0)) &&
           writeIcon(folder, "payment-kelvoair-nfc", {86, 54}, card({0.2, 0.6, 0.5}, 1)) &&
           writeIcon(folder, "payment-kelvoair-mag", {86, 54}, card({0.45, 0.35, 0.7}, 2)) &&
           writeIcon(folder, "payment-kelvoair-card_red", {86, 54}, card({0.85, 0.2, 0.2}, 0)) &&
           writeIcon(folder, "payment-kelvoair-pin_entry_star", {14, 14}, star) &&
           writeIcon(folder, "payment-kelvoair-pin_entry_led", {20, 16}, keyLight) &&
           writeIcon(folder, "payment-kelvoair-double_tap", {60, 120}, phone) &&
           writeIcon(folder, "payment-datecs-reader-front", {120, 120}, datecsReader(false)) &&
           writeIcon(folder, "payment-datecs-reader-back", {120, 120}, datecsReader(true)) &&
           writeIcon(folder, "payment-datecs-card-front", {80, 120}, datecsCard(false)) &&
           writeIcon(folder, "payment-datecs-card-back", {80, 120}, datecsCard(true)) &&
           writeIcon(folder, "payment-attach-reader", {120, 160}, attachReader) &&
           writeIcon(folder, "payment-reader-not-detected", {120, 120}, notDetected) &&
           writeIcon(folder, "MicSettingsHelp-Settings", {29, 29},
                     tile({0.55, 0.55, 0.6}, 0, 29)) &&
           writeIcon(folder, "MicSettingsHelp-Privacy", {29, 29}, tile({0.3, 0.5, 0.9}, 1, 29)) &&
           writeIcon(folder, "MicSettingsHelp-Microphone", {29, 29},
                     tile({0.95, 0.55, 0.1}, 2, 29));
}

bool appIcons(const std::filesystem::path& folder) {
    using kitimages::writeIcon;
    for (double size : {29.0, 40.0, 60.0}) {
        // The cast matters: std::to_string of the double 29.0 would give "29.000000" instead of
        // "29".
        std::string name = "AppIcon-" + std::to_string(static_cast<int>(size));
        if (!writeIcon(folder, name, {size, size}, tile({0.1, 0.55, 0.45}, 3, size))) {
            return false;
        }
    }
    return true;
}

} // namespace

// Checks its own arguments because it takes two folders. Returns 2 for wrong usage, 1 when a
// picture could not be written and 0 on success.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <bundle folder> <app resources folder>\n", argv[0]);
        return 2;
    }
    return bundlePictures(argv[1]) && appIcons(argv[2]) ? 0 : 1;
}
