// Draws the pictures of the text-message payment and receipt request screens: the phone icon of
// the number field, the four steps of a text-message payment and the receipt's title picture,
// at one and two pixels a point.
// Usage: kit_images_entry-screens <folder>
#include "tools/kit-images/IconWriter.h"

#include <cairo.h>

#include <cmath>
#include <filesystem>

namespace {

const double kBlue[] = {0.0, 0.6, 0.85};

void blue(cairo_t* cr) {
    cairo_set_source_rgb(cr, kBlue[0], kBlue[1], kBlue[2]);
}

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    // Starts afresh, since cairo_arc would otherwise draw a line from the current point to the
    // first corner. Cairo joins the four corner arcs with the straight sides; r should be at most
    // half the shorter side.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

// A handset outline, scaled to the box.
void phone(cairo_t* cr, double x, double y, double w, double h) {
    // A tenth of the width, but at least 1.5 points: the 12 point icon gets 1.5 instead of 1.2, a
    // 40 point phone gets 4. The colour is whatever the caller set.
    cairo_set_line_width(cr, std::max(1.5, w / 10));
    roundedRect(cr, x, y, w, h, w / 6);
    cairo_stroke(cr);
    cairo_rectangle(cr, x + w * 0.35, y + h * 0.86, w * 0.3, h * 0.04);
    cairo_fill(cr);
}

// A speech bubble with three dots.
void bubble(cairo_t* cr, double x, double y, double w, double h) {
    roundedRect(cr, x, y, w, h, h / 4);
    // The tail joins the body's path, so one fill paints both. It hangs 0.35 of the height below
    // the box: a bubble at y 12, 30 high, ends at 52.5.
    cairo_move_to(cr, x + w * 0.2, y + h);
    cairo_line_to(cr, x + w * 0.1, y + h * 1.35);
    cairo_line_to(cr, x + w * 0.4, y + h);
    cairo_fill(cr);
    // The source stays white on return, so a caller drawing more afterwards has to set its colour
    // again.
    cairo_set_source_rgb(cr, 1, 1, 1);
    for (int i = 0; i < 3; ++i) {
        cairo_arc(cr, x + w * (0.3 + 0.2 * i), y + h / 2, h / 9, 0, 2 * M_PI);
        // Filling inside the loop clears the path, which keeps the next arc from being joined to
        // this dot.
        cairo_fill(cr);
    }
}

void phoneIcon(cairo_t* cr) {
    cairo_set_source_rgb(cr, 0.55, 0.55, 0.55);
    phone(cr, 6, 2, 12, 20);
}

void enterNumber(cairo_t* cr) {
    blue(cr);
    phone(cr, 40, 5, 40, 70);
    cairo_set_font_size(cr, 14);
    // Text starts at the current point, which is the left end of its baseline.
    cairo_move_to(cr, 48, 45);
    cairo_show_text(cr, "123");
}

void sending(cairo_t* cr) {
    blue(cr);
    phone(cr, 10, 10, 36, 62);
    bubble(cr, 56, 12, 52, 30);
}

void enterCard(cairo_t* cr) {
    blue(cr);
    phone(cr, 10, 10, 36, 62);
    cairo_set_line_width(cr, 3);
    roundedRect(cr, 58, 26, 52, 34, 4);
    cairo_stroke(cr);
    cairo_rectangle(cr, 58, 34, 52, 7);
    cairo_fill(cr);
}

void checkStatus(cairo_t* cr) {
    blue(cr);
    cairo_set_line_width(cr, 6);
    // Leaves a gap of 0.6 radians centred on the right-hand side. The arc ends near (89, 31),
    // inside the triangle below, which makes it an arrowhead.
    cairo_arc(cr, 60, 40, 30, 0.3, 2 * M_PI - 0.3);
    cairo_stroke(cr);
    cairo_move_to(cr, 92, 22);
    cairo_line_to(cr, 92, 44);
    cairo_line_to(cr, 72, 36);
    cairo_close_path(cr);
    cairo_fill(cr);
}

// A receipt slip with a tick.
void receiptTitle(cairo_t* cr) {
    blue(cr);
    cairo_set_line_width(cr, 3);
    cairo_move_to(cr, 20, 6);
    cairo_line_to(cr, 60, 6);
    cairo_line_to(cr, 60, 74);
    // Cuts the zigzag bottom edge from right to left, each round 10 points wide: the first goes
    // (55, 68), (50, 74), the last ends at (20, 74). Closing the path then draws the left side.
    for (int i = 0; i < 4; ++i) {
        cairo_line_to(cr, 55 - 10 * i, 68);
        cairo_line_to(cr, 50 - 10 * i, 74);
    }
    cairo_line_to(cr, 20, 74);
    cairo_close_path(cr);
    cairo_stroke(cr);
    // The outline is already stroked, so the new width affects only the tick.
    cairo_set_line_width(cr, 5);
    cairo_move_to(cr, 28, 38);
    cairo_line_to(cr, 37, 48);
    cairo_line_to(cr, 53, 26);
    cairo_stroke(cr);
}

} // namespace

int main(int argc, char** argv) {
    return kitimages::runIconProgram(argc, argv, [](const std::filesystem::path& folder) {
        using platform::ui::Size;
        // The first picture that cannot be written stops the chain, and the program exits with 1.
        // The paint functions use fixed coordinates made for these sizes, so a changed size here
        // would crop or pad a picture, not scale it.
        return kitimages::writeIcon(folder, "payment-receipt-textmessage", Size{24, 24},
                                    phoneIcon) &&
               kitimages::writeIcon(folder, "sms-entry-enter-phone-number", Size{120, 80},
                                    enterNumber) &&
               kitimages::writeIcon(folder, "sms-entry-sending-sms", Size{120, 80}, sending) &&
               kitimages::writeIcon(folder, "sms-entry-enter-card-data", Size{120, 80},
                                    enterCard) &&
               kitimages::writeIcon(folder, "sms-entry-check-status", Size{120, 80}, checkStatus) &&
               kitimages::writeIcon(folder, "payment-receipt-titleIcon", Size{80, 80},
                                    receiptTitle);
    });
}
