// Every raster form the command builders emit, sent to the simulator over loopback TCP, draws the
// same picture: the one the converted image holds.
#include "printer-extension/SCBBeginDocument.h"
#include "printer-extension/SCBEndDocument.h"
#include "printer-extension/graphics/SCBBitmap.h"
#include "printer-extension/graphics/SCBBitmapConverter.h"
#include "printer-port/SMPort.h"
#include "printer-port/tests/SimulatedPrinter.h"

#include <cairo.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using platform::Bytes;

namespace {

// 203 by 61 dots: a frame, a diagonal and a disc, with blank rows across the middle and at the
// foot, so that the forms' feeds are drawn too.
cairo_surface_t* testPicture() {
    // Neither side is a multiple of 8, so the forms must handle partly used bytes and bands: 203
    // dots need 26 bytes with 5 bits to spare, and 61 rows are 7 bands of 8 and 5 rows more.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 203, 61);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    // Without antialiasing each dot is plain black or white, so the conversion has no greys to
    // decide on.
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_rectangle(cr, 1, 1, 200, 18);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_rectangle(cr, 5, 5, 150, 10);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_line_width(cr, 3);
    cairo_move_to(cr, 0, 30);
    cairo_line_to(cr, 120, 55);
    cairo_stroke(cr);
    cairo_arc(cr, 170, 42, 12, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_destroy(cr);
    return surface;
}

// One signature for all forms lets the test loop over them; builders that need more calls or
// another argument are wrapped in lambdas.
struct Form {
    const char* name;
    std::function<void(Bytes&, const ARGBBitmap&, int64_t position, bool compression)> append;
    // How far the paper moves: the picture's height, except that the 8-dot column form feeds
    // its blank last band (rows 56 to 63) whole.
    int paper = 61;
};

const Form kForms[] = {
    {"OnyxPRNT", SCBBitmap::appendOnyxPRNT},
    {"OnyxPRNTL", SCBBitmap::appendOnyxPRNTL},
    {"OnyxLine", SCBBitmap::appendOnyxLine},
    {"OnyxGraphic",
     [](Bytes& out, const ARGBBitmap& image, int64_t position, bool compression) {
         // This form's image goes between the commands that begin and end a document, so the three
         // calls must keep this order.
         SCBBeginDocument::appendOnyxGraphic(out);
         SCBBitmap::appendOnyxGraphic(out, image, position, compression);
         SCBEndDocument::appendOnyxGraphic(out);
     }},
    {"EscPos", SCBBitmap::appendEscPos},
    {"EscPosPageMode", SCBBitmap::appendEscPosPageMode},
    {"EscPosMobile",
     [](Bytes& out, const ARGBBitmap& image, int64_t position, bool compression) {
         SCBBitmap::appendEscPosMobile(out, image, position, compression, false);
     }},
    {"OnyxDotImpact", SCBBitmap::appendOnyxDotImpact, 64},
};

// Packs the row at one bit per dot, high bit leftmost, and picks out the dot: x = 10 is in byte 1,
// shifted right by 7 - 2 = 5.
bool inked(const ARGBBitmap& image, int64_t x, int64_t y) {
    std::vector<uint8_t> row(size_t((image.width() + 7) / 8));
    image.packRow(y, row.data(), int64_t(row.size()));
    return (row[size_t(x / 8)] >> (7 - x % 8)) & 1;
}

} // namespace

TEST(RasterForms, EachFormTheBuildersEmitDrawsTheSamePicture) {
    cairo_surface_t* picture = testPicture();
    SCBBitmapConverter image(picture, false, 0, true, 0);
    cairo_surface_destroy(picture);
    ASSERT_EQ(image.width(), 203);
    ASSERT_EQ(image.height(), 61);
    // Each of the 8 forms runs with and without compression at two positions, 32 jobs in all.
    // Every job gets its own simulator, so no receipt or printer state carries over.
    for (const Form& form : kForms) {
        for (bool compression : {false, true}) {
            for (int64_t position : {0, 24}) {
                SCOPED_TRACE(std::string(form.name) + (compression ? " compressed" : "") + " at " +
                             std::to_string(position));
                Bytes job;
                form.append(job, image, position, compression);
                auto sim = startSimulatedPrinter();
                ASSERT_TRUE(sim);
                auto port = printerport::SMPort::getPort(sim->portName(), "", 10000);
                ASSERT_NE(port, nullptr);
                ASSERT_EQ(port->writePort(job, 0, uint32_t(job.size())), job.size());
                printerport::SMPort::releasePort(port);
                // A finished write does not mean that the simulator has read the bytes. Taking the
                // receipt before its counter covers the job could give a picture cut short.
                ASSERT_TRUE(sim->waitUntil(
                    [&](const printersim::PrinterCounters& c) { return c.dataBytes >= job.size(); },
                    std::chrono::seconds(10)));
                printersim::ReceiptImage receipt = sim->receipt();
                sim->stop();

                EXPECT_EQ(receipt.height(), form.paper);
                int wrong = 0;
                // The comparison goes 8 rows below and 16 dots to the right of the picture, and
                // takes in the margin left of it, so stray ink outside counts as wrong too.
                for (int64_t y = 0; y < image.height() + 8; ++y) {
                    for (int64_t x = 0; x < position + image.width() + 16; ++x) {
                        // The bounds come first because inked uses x as an index: at position 24,
                        // x = 0 would ask for dot -24.
                        bool expected = y < image.height() && x >= position &&
                                        x < position + image.width() &&
                                        inked(image, x - position, y);
                        // Counting gives one number for a bad form instead of a failure for every
                        // dot.
                        wrong += receipt.isBlack(int(x), int(y)) != expected ? 1 : 0;
                    }
                }
                EXPECT_EQ(wrong, 0) << "dots that differ from the picture";
            }
        }
    }
}
