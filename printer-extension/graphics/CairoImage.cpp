#include "printer-extension/graphics/CairoImage.h"

#include <cstring>

namespace {

// The largest side cairo's image surfaces accept; larger requests fail on their own, but asking
// first keeps a huge request from reaching the allocator at all.
constexpr int64_t kMaxSide = 32767;
constexpr int64_t kMaxPixels = int64_t{1} << 26;

struct PngReader {
    const platform::Bytes* bytes;
    size_t offset = 0;
};

cairo_status_t readPng(void* closure, unsigned char* data, unsigned int length) {
    auto* reader = static_cast<PngReader*>(closure);
    if (reader->bytes->size() - reader->offset < length) {
        return CAIRO_STATUS_READ_ERROR;
    }
    std::memcpy(data, reader->bytes->data() + reader->offset, length);
    reader->offset += length;
    return CAIRO_STATUS_SUCCESS;
}

} // namespace

CairoImage decodePngImage(const platform::Bytes& png) {
    PngReader reader{&png};
    CairoImage image(cairo_image_surface_create_from_png_stream(readPng, &reader));
    if (cairo_surface_status(image.get()) != CAIRO_STATUS_SUCCESS) {
        return {};
    }
    return image;
}

CairoImage newArgbImage(int64_t width, int64_t height) {
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide ||
        width * height > kMaxPixels) {
        return {};
    }
    CairoImage image(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(width),
                                                static_cast<int>(height)));
    if (cairo_surface_status(image.get()) != CAIRO_STATUS_SUCCESS) {
        return {};
    }
    return image;
}

ImageSize imageSize(cairo_surface_t* image) {
    if (image == nullptr || cairo_surface_status(image) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_get_type(image) != CAIRO_SURFACE_TYPE_IMAGE) {
        return {};
    }
    return {cairo_image_surface_get_width(image), cairo_image_surface_get_height(image)};
}
