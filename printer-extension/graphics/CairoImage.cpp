#include "printer-extension/graphics/CairoImage.h"

#include "platform/graphics/PngBytes.h"

namespace {

// The largest side cairo's image surfaces accept; larger requests fail on their own, but asking
// first keeps a huge request from reaching the allocator at all.
constexpr int64_t kMaxSide = 32767;
constexpr int64_t kMaxPixels = int64_t{1} << 26;

} // namespace

CairoImage decodePngImage(const platform::Bytes& png) {
    CairoImage image(platform::createSurfaceFromPngBytes(png));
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
