/*
 * Encodes a cairo image surface as JPEG in memory with libjpeg. The public function checks the
 * surface and scales the quality, then compress() feeds the pixel rows to the encoder. A libjpeg
 * error jumps back into compress(), which reports it as false, and the caller then gets no image.
 */
#include "payment/webservice/JpegEncoding.h"

#include "payment/webservice/JpegFailure.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>

namespace payment {

namespace {

struct Pixels {
    const unsigned char* data;
    int width;
    int height;
    int stride;
};

// Only plain C objects live in this frame: the error exit jumps over nothing that needs
// destroying. On failure `*out` may hold a buffer all the same; the caller frees it.
bool compress(const Pixels& pixels, int quality, unsigned char** out, unsigned long* size) {
    jpeg_compress_struct info;
    JpegFailure failure;
    info.err = quietJpegErrors(failure);
    // setjmp returns 0 at first; a libjpeg error returns here a second time with 1. It must come
    // before the first libjpeg call that can fail, or the jump would have no target.
    if (setjmp(failure.jump)) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, out, size);
    info.image_width = static_cast<JDIMENSION>(pixels.width);
    info.image_height = static_cast<JDIMENSION>(pixels.height);
    // Cairo keeps a pixel as one native-endian 32-bit word, 0xXXRRGGBB.
    info.input_components = 4;
    // The input format has to be set before jpeg_set_defaults, which picks the JPEG colour space
    // from it.
    info.in_color_space = std::endian::native == std::endian::little ? JCS_EXT_BGRX : JCS_EXT_XRGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // Rows lie `stride` bytes apart, which can be more than width * 4. jpeg_write_scanlines
        // advances next_scanline, and that ends the loop.
        auto* row = const_cast<JSAMPROW>(pixels.data + size_t(info.next_scanline) * pixels.stride);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

} // namespace

std::optional<platform::Bytes> jpegRepresentation(const platform::ui::Image& image,
                                                  double quality) {
    cairo_surface_t* surface = image.surface();
    if (!surface || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE) {
        return std::nullopt;
    }
    const cairo_format_t format = cairo_image_surface_get_format(surface);
    if (format != CAIRO_FORMAT_RGB24 && format != CAIRO_FORMAT_ARGB32) {
        return std::nullopt;
    }
    // Cairo must finish pending drawing before the pixel memory is read directly.
    cairo_surface_flush(surface);
    const Pixels pixels{cairo_image_surface_get_data(surface), image.pixelWidth(),
                        image.pixelHeight(), cairo_image_surface_get_stride(surface)};
    if (!pixels.data || pixels.width <= 0 || pixels.height <= 0 || !std::isfinite(quality)) {
        return std::nullopt;
    }
    // Rounding matters: 0.29 * 100 is slightly below 29 in binary and a plain cast would give 28.
    // NaN was refused above because clamp would let it through.
    const int libjpegQuality = static_cast<int>(std::lround(std::clamp(quality, 0.0, 1.0) * 100));
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    std::optional<platform::Bytes> jpeg;
    if (compress(pixels, libjpegQuality, &buffer, &size)) {
        jpeg = platform::Bytes(buffer, buffer + size);
    }
    std::free(buffer);
    return jpeg;
}

} // namespace payment
