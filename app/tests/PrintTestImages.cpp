/*
 * Makes solid black PNG pictures and the printer bytes expected for them, so a test can compare
 * what a page sent with what the printer received. Pictures are drawn and encoded by cairo in
 * memory.
 */
#include "app/tests/PrintTestImages.h"

#include "platform/foundation/Base64.h"

#include <cairo.h>

namespace printtest {

namespace {

cairo_status_t appendPng(void* out, const unsigned char* data, unsigned int length) {
    auto* bytes = static_cast<platform::Bytes*>(out);
    // Cairo hands over the PNG in several pieces, so each one is appended.
    bytes->insert(bytes->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

} // namespace

platform::Bytes blackPng(int width, int height) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    platform::Bytes png;
    cairo_surface_write_to_png_stream(surface, appendPng, &png);
    cairo_surface_destroy(surface);
    return png;
}

std::string blackPngDataURL(int width, int height) {
    return "data:image/png;base64," + platform::base64Encode(blackPng(width, height));
}

platform::Bytes onyxBlackJob(int width, int height) {
    platform::Bytes job{0x1B, 0x40};
    // Rounds up to whole bytes: 384 dots take 48 bytes, 385 would take 49.
    size_t rowBytes = size_t(width + 7) / 8;
    for (int y = 0; y < height; y += 8) {
        // The last band may be shorter: 200 rows make 25 full bands, 100 rows make 12 and one of
        // 4.
        int rows = std::min(8, height - y);
        job.insert(job.end(), {0x1B, 0x1D, 0x53, 0x01, uint8_t(rowBytes), uint8_t(rowBytes >> 8),
                               uint8_t(rows), 0x00, 0x00});
        job.insert(job.end(), rowBytes * size_t(rows), 0xFF);
    }
    job.insert(job.end(), {0x0A, 0x1B, 0x64, 0x33});
    return job;
}

} // namespace printtest
