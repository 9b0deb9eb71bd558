/*
 * Reads a PNG file with Cairo into a tightly packed 8-bit grey frame, turning each pixel to grey
 * through luminance(). An unreadable file or an unexpected pixel layout gives a BadImage error.
 */
#include "platform/camera/PngFrame.h"

#include "platform/camera/CameraError.h"

#include "platform/camera/VideoFrameSurface.h"

namespace platform {
namespace {

// Cairo keeps pixels as native-endian 32-bit words: 0xAARRGGBB. Transparent areas count as
// white paper, so a code drawn on a transparent background still reads.
uint8_t luminance(uint32_t pixel, bool hasAlpha) {
    uint32_t alpha = hasAlpha ? (pixel >> 24) & 0xFF : 0xFF;
    uint32_t r = (pixel >> 16) & 0xFF;
    uint32_t g = (pixel >> 8) & 0xFF;
    uint32_t b = pixel & 0xFF;
    uint32_t grey = (r * 299 + g * 587 + b * 114) / 1000;
    // ARGB32 colours are already multiplied by alpha, so adding 255 - alpha lays them on white
    // without passing 255. Half-transparent red, 0x80800000, has alpha 128 and grey 38, which
    // gives 165.
    return static_cast<uint8_t>(grey + (255 - alpha));
}

} // namespace

Result<VideoFrame> readPngFrame(const std::string& path) {
    CairoSurface surface(cairo_image_surface_create_from_png(path.c_str()), cairo_surface_destroy);
    // Cairo reports failure through the status of the surface it returns, which is not null even
    // then.
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
        return CameraError::make(CameraError::BadImage,
                                 "cannot read the PNG image " + path + ": " +
                                     cairo_status_to_string(cairo_surface_status(surface.get())));
    }
    cairo_format_t format = cairo_image_surface_get_format(surface.get());
    if (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24) {
        return CameraError::make(CameraError::BadImage, "unsupported pixel layout in " + path);
    }
    cairo_surface_flush(surface.get());
    VideoFrame frame;
    frame.format = VideoFrame::Format::Gray8;
    frame.width = cairo_image_surface_get_width(surface.get());
    frame.height = cairo_image_surface_get_height(surface.get());
    frame.stride = frame.width;
    frame.pixels.resize(static_cast<size_t>(frame.width) * static_cast<size_t>(frame.height));
    const uint8_t* data = cairo_image_surface_get_data(surface.get());
    int sourceStride = cairo_image_surface_get_stride(surface.get());
    // RGB24 leaves the top byte unused, so it must not be read as alpha.
    bool hasAlpha = format == CAIRO_FORMAT_ARGB32;
    for (int y = 0; y < frame.height; ++y) {
        // The stride counts bytes, so the offset is added before the cast to 32-bit pixels.
        auto row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * sourceStride);
        for (int x = 0; x < frame.width; ++x) {
            frame.pixels[static_cast<size_t>(y) * frame.width + x] = luminance(row[x], hasAlpha);
        }
    }
    return frame;
}

} // namespace platform
