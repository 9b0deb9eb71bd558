/*
 * Turns a grey or RGB frame into a cairo image by repacking each pixel into a 32-bit word. The
 * size check comes first because the copy loop indexes the pixel buffer without checks of its own.
 */
#include "platform/camera/VideoFrameSurface.h"

namespace platform {
namespace {

// Red lands in bits 16 to 23, green in 8 to 15 and blue in 0 to 7; grey level 0x80 becomes
// 0x808080.
uint32_t pixelAt(const VideoFrame& frame, const uint8_t* row, int x) {
    if (frame.format == VideoFrame::Format::Gray8) {
        uint32_t level = row[x];
        return level << 16 | level << 8 | level;
    }
    const uint8_t* rgb = row + x * 3;
    return uint32_t{rgb[0]} << 16 | uint32_t{rgb[1]} << 8 | rgb[2];
}

} // namespace

CairoSurface surfaceFromFrame(const VideoFrame& frame) {
    if (!frame.isWellFormed()) {
        return {nullptr, cairo_surface_destroy};
    }
    CairoSurface surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, frame.width, frame.height),
                         cairo_surface_destroy);
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
        return {nullptr, cairo_surface_destroy};
    }
    cairo_surface_flush(surface.get());
    uint8_t* data = cairo_image_surface_get_data(surface.get());
    int stride = cairo_image_surface_get_stride(surface.get());
    for (int y = 0; y < frame.height; ++y) {
        // Source and target each step by their own stride: RGB rows five pixels wide may be 16
        // bytes apart, while cairo needs 20.
        const uint8_t* source = frame.pixels.data() + static_cast<size_t>(y) * frame.stride;
        auto target = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (int x = 0; x < frame.width; ++x) {
            target[x] = pixelAt(frame, source, x);
        }
    }
    // Cairo must be told that the pixels were changed behind its back.
    cairo_surface_mark_dirty(surface.get());
    return surface;
}

} // namespace platform
