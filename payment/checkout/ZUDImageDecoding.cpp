/*
 * Turns PNG or JPEG bytes into an image, choosing the decoder by the leading bytes. Both paths
 * check the size given in the header against the pixel limit before decoding the picture. JPEG
 * rows go straight into a Cairo surface: decompressJpeg holds the code that errors can jump out
 * of, and decodeJpeg cleans up around it. Failures come back as null.
 */
#include "payment/checkout/ZUDImageDecoding.h"

#include "payment/webservice/JpegFailure.h"

#include <algorithm>
#include <array>
#include <bit>

namespace payment {

namespace {

constexpr std::array<uint8_t, 8> pngSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
constexpr std::array<uint8_t, 4> pngHeaderChunk{'I', 'H', 'D', 'R'};

// Each byte is widened before shifting, as 0x80 or more shifted by 24 would overflow an int. The
// bytes 00 00 04 00 give 1024.
uint32_t bigEndian32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

// Dividing avoids a product that could overflow: at height 4096 the limit of 33554432 pixels
// allows a width up to 8192. The height test also guards the division.
bool withinPixelLimit(long long width, long long height) {
    return width > 0 && height > 0 && width <= maxDecodedPixels / height;
}

bool isPng(const platform::Bytes& data) {
    return data.size() >= pngSignature.size() &&
           std::equal(pngSignature.begin(), pngSignature.end(), data.begin());
}

// After the 8 signature bytes come the chunk's length, its type at 12, the width at 16 and the
// height at 20, so 24 bytes are needed.
platform::ui::Image::Ptr decodePng(const platform::Bytes& data) {
    // The header chunk must come first; its width and height are read before any decoding.
    if (data.size() < 24 ||
        !std::equal(pngHeaderChunk.begin(), pngHeaderChunk.end(), data.begin() + 12)) {
        return nullptr;
    }
    if (!withinPixelLimit(bigEndian32(&data[16]), bigEndian32(&data[20])))
        return nullptr;
    auto image = platform::ui::Image::fromPNG(data);
    return image ? *image : nullptr;
}

// Only plain C objects live in this frame: the error exit jumps over nothing that needs
// destroying. The surface is made through `*surface`, which the caller frees whatever the
// outcome.
bool decompressJpeg(const platform::Bytes& data, cairo_surface_t** surface) {
    jpeg_decompress_struct info;
    JpegFailure failure;
    info.err = quietJpegErrors(failure);
    // Set before jpeg_create_decompress, because that call can already fail; an error in the calls
    // below lands here with a non-zero result.
    if (setjmp(failure.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    // libjpeg reads from these bytes in place, so they must stay unchanged until decoding ends.
    jpeg_mem_src(&info, data.data(), static_cast<unsigned long>(data.size()));
    jpeg_read_header(&info, TRUE);
    if (!withinPixelLimit(info.image_width, info.image_height)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    // Cairo keeps a pixel as one native-endian 32-bit word, 0xXXRRGGBB.
    info.out_color_space = std::endian::native == std::endian::little ? JCS_EXT_BGRX : JCS_EXT_XRGB;
    // This call settles output_width and output_height, so the surface can only be sized after it.
    jpeg_start_decompress(&info);
    *surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, int(info.output_width),
                                          int(info.output_height));
    unsigned char* pixels = cairo_image_surface_get_data(*surface);
    const int stride = cairo_image_surface_get_stride(*surface);
    // Cairo reports a failed creation with an error surface, not a null pointer; its missing pixel
    // data shows the failure.
    if (!pixels) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    // Rows are placed by Cairo's stride, which may be wider than the picture. Each read advances
    // output_scanline, which ends the loop.
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = pixels + size_t(info.output_scanline) * size_t(stride);
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

platform::ui::Image::Ptr decodeJpeg(const platform::Bytes& data) {
    cairo_surface_t* surface = nullptr;
    if (!decompressJpeg(data, &surface)) {
        // Damage found midway leaves a surface already made; an earlier failure leaves none.
        if (surface)
            cairo_surface_destroy(surface);
        return nullptr;
    }
    // The pixels were written without Cairo's drawing calls, so it has to be told that they
    // changed.
    cairo_surface_mark_dirty(surface);
    return std::make_shared<platform::ui::Image>(surface, 1.0);
}

} // namespace

platform::ui::Image::Ptr decodeImage(const platform::Bytes& data) {
    if (isPng(data))
        return decodePng(data);
    if (data.size() >= 3 && data[0] == 0xff && data[1] == 0xd8 && data[2] == 0xff) {
        return decodeJpeg(data);
    }
    return nullptr;
}

} // namespace payment
