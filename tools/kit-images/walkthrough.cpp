// Draws the pairing walkthrough's state icons and the carousel's reader pictures, each in the
// small (220 pt) and the large (260 pt) size of the walkthrough's icon box.
#include "tools/kit-images/IconWriter.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

using Draw = void (*)(cairo_t*, double);

// Red, green and blue as shares of 1, turned from 0 to 255 values where written as fractions.
constexpr double kTint[] = {0.0, 165 / 255.0, 223 / 255.0};
constexpr double kDark[] = {71 / 255.0, 73 / 255.0, 77 / 255.0};
constexpr double kGrey[] = {0.62, 0.63, 0.65};

// The pointer must lead to three doubles, as the array's length is not checked.
void rgb(cairo_t* cr, const double* c, double alpha = 1) {
    cairo_set_source_rgba(cr, c[0], c[1], c[2], alpha);
}

// The default radius of 0.36 s is the room the glyphs have; white lines drawn outside it would
// miss their coloured ground.
void disc(cairo_t* cr, double s, const double* colour, double scale = 0.36) {
    rgb(cr, colour);
    cairo_arc(cr, s / 2, s / 2, s * scale, 0, 2 * M_PI);
    cairo_fill(cr);
}

// Sets drawing state that outlasts the call, so later strokes keep this white, width and rounding
// until changed.
void pen(cairo_t* cr, double width) {
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_set_line_width(cr, width);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
}

// The radio's rune: a vertical stem with two arrow heads to the right.
void rune(cairo_t* cr, double s) {
    // One unbroken stroke draws the whole sign. At s = 220 it runs (92.4, 92.4), (127.6, 127.6),
    // (110, 145.2), (110, 74.8), (127.6, 92.4), (92.4, 127.6). As w equals half of h, the long
    // diagonals are at 45 degrees and cross in the centre.
    const double c = s / 2, h = s * 0.16, w = s * 0.08;
    pen(cr, s * 0.025);
    cairo_move_to(cr, c - w, c - h * 0.5);
    cairo_line_to(cr, c + w, c + h * 0.5);
    cairo_line_to(cr, c, c + h);
    cairo_line_to(cr, c, c - h);
    cairo_line_to(cr, c + w, c - h * 0.5);
    cairo_line_to(cr, c - w, c + h * 0.5);
    cairo_stroke(cr);
}

void bluetoothIcon(cairo_t* cr, double s) {
    disc(cr, s, kTint);
    rune(cr, s);
}

void bluetoothOff(cairo_t* cr, double s) {
    disc(cr, s, kGrey);
    rune(cr, s);
    pen(cr, s * 0.03);
    cairo_move_to(cr, s * 0.3, s * 0.3);
    cairo_line_to(cr, s * 0.7, s * 0.7);
    cairo_stroke(cr);
}

// At 0.45 s the ring lies outside the 0.36 s disc of the other icons, and its low opacity keeps it
// faint.
void scanResultCircle(cairo_t* cr, double s) {
    rgb(cr, kTint, 0.25);
    cairo_set_line_width(cr, s * 0.02);
    cairo_arc(cr, s / 2, s / 2, s * 0.45, 0, 2 * M_PI);
    cairo_stroke(cr);
}

void pleaseWait(cairo_t* cr, double s) {
    disc(cr, s, kTint);
    cairo_set_source_rgb(cr, 1, 1, 1);
    for (int i = -1; i <= 1; ++i) {
        // At s = 220 the dots sit at x 88, 110 and 132 with radius 6.6. Filling each in turn keeps
        // the path from linking them.
        cairo_arc(cr, s / 2 + i * s * 0.1, s / 2, s * 0.03, 0, 2 * M_PI);
        cairo_fill(cr);
    }
}

void connected(cairo_t* cr, double s) {
    disc(cr, s, kTint);
    pen(cr, s * 0.04);
    cairo_move_to(cr, s * 0.36, s * 0.5);
    cairo_line_to(cr, s * 0.46, s * 0.6);
    cairo_line_to(cr, s * 0.65, s * 0.4);
    cairo_stroke(cr);
}

void support(cairo_t* cr, double s) {
    disc(cr, s, kDark);
    pen(cr, s * 0.035);
    // A handset: two ear pieces joined by an arc.
    cairo_arc(cr, s / 2, s / 2 + s * 0.05, s * 0.14, M_PI * 1.1, M_PI * 1.9);
    cairo_stroke(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    // The arc ends near x 0.367 s and 0.633 s, so these discs cover its ends.
    for (double x : {s * 0.37, s * 0.63}) {
        cairo_arc(cr, x, s * 0.52, s * 0.04, 0, 2 * M_PI);
        cairo_fill(cr);
    }
}

void powerOn(cairo_t* cr, double s) {
    disc(cr, s, kTint);
    pen(cr, s * 0.035);
    // Sweeps 1.6 pi from the upper right round the bottom to the upper left, leaving a 72 degree
    // gap at the top for the vertical bar.
    cairo_arc(cr, s / 2, s / 2 + s * 0.02, s * 0.13, -M_PI * 0.3, M_PI * 1.3);
    cairo_stroke(cr);
    cairo_move_to(cr, s / 2, s * 0.34);
    cairo_line_to(cr, s / 2, s * 0.5);
    cairo_stroke(cr);
}

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    // Drops the current point, so no line leads from earlier drawing into the first corner.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

// A pocket reader seen from the front: a display above a keypad of 4 x 3 keys.
void readerFront(cairo_t* cr, double s, double widthShare, const double* body) {
    // Everything scales with s: at 220 and a share of 0.5 the body is 110 by 176, placed at (55,
    // 22).
    const double w = s * widthShare, h = s * 0.8, x = (s - w) / 2, y = s * 0.1;
    rgb(cr, body);
    roundedRect(cr, x, y, w, h, s * 0.06);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0.86, 0.93, 0.96);
    roundedRect(cr, x + w * 0.12, y + h * 0.08, w * 0.76, h * 0.26, s * 0.02);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 3; ++col) {
            // Key positions follow the body, but the radius follows s alone, so a narrower body
            // has keys of equal size set closer together.
            cairo_arc(cr, x + w * (0.25 + col * 0.25), y + h * (0.46 + row * 0.13), s * 0.025, 0,
                      2 * M_PI);
            cairo_fill(cr);
        }
    }
}

// The back: the body with a white label in its lower middle, where the identifier is printed.
void readerBack(cairo_t* cr, double s, double widthShare, const double* body) {
    // The same frame as readerFront, so both sides of a reader match in outline when given the
    // same share.
    const double w = s * widthShare, h = s * 0.8, x = (s - w) / 2, y = s * 0.1;
    rgb(cr, body);
    roundedRect(cr, x, y, w, h, s * 0.06);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    roundedRect(cr, x + w * 0.1, s * 0.6, w * 0.8, s * 0.16, s * 0.02);
    cairo_fill(cr);
}

void airFront(cairo_t* cr, double s) {
    readerFront(cr, s, 0.5, kDark);
}
void airLiteFront(cairo_t* cr, double s) {
    readerFront(cr, s, 0.46, kGrey);
}
void back(cairo_t* cr, double s) {
    readerBack(cr, s, 0.5, kGrey);
}
void backPinPlus(cairo_t* cr, double s) {
    readerBack(cr, s, 0.5, kDark);
}
void terminalFront(cairo_t* cr, double s) {
    readerFront(cr, s, 0.56, kTint);
}
void terminalBack(cairo_t* cr, double s) {
    readerBack(cr, s, 0.56, kTint);
}

// The check mark is painted second to lie over the reader. Drawn at 0.4 s from the origin, it
// lands at the upper left: for s = 220 its disc is centred on (44, 44) with radius 31.7.
void bondingConfirm(cairo_t* cr, double s) {
    airFront(cr, s);
    connected(cr, s * 0.4);
}

// The name lacks the "walkthrough_" prefix, which main adds. A plain function pointer is enough
// because the painters hold no state.
struct Picture {
    const char* name;
    Draw draw;
};

} // namespace

int main(int argc, char** argv) {
    const std::vector<Picture> pictures = {
        {"bluetooth_icon", bluetoothIcon},
        {"bluetooth_off", bluetoothOff},
        {"scan_result_circle", scanResultCircle},
        {"pleasewait", pleaseWait},
        {"air_scan_bonding_confirm", bondingConfirm},
        {"connected", connected},
        {"support", support},
        {"poweron", powerOn},
        {"air_scan_result_front", airFront},
        {"air_lite_scan_result_front", airLiteFront},
        {"scan_result_back", back},
        {"scan_result_back_dez+", backPinPlus},
        {"m10_scan_result_front", terminalFront},
        {"m10_scan_result_back", terminalBack},
    };
    return kitimages::runIconProgram(argc, argv, [&](const std::filesystem::path& folder) {
        for (const auto& picture : pictures) {
            const std::string name = std::string("walkthrough_") + picture.name;
            for (const double size : {220.0, 260.0}) {
                // The 220 pt picture keeps the plain name and the 260 pt one gains a suffix, as in
                // "walkthrough_connected_large".
                const std::string file = size > 220 ? name + "_large" : name;
                const Draw draw = picture.draw;
                if (!kitimages::writeIcon(folder, file, {size, size},
                                          [draw, size](cairo_t* cr) { draw(cr, size); })) {
                    return false;
                }
            }
        }
        return true;
    });
}
