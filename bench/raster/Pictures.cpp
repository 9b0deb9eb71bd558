/*
 * Draws a receipt or photo picture and encodes it as PNG, either directly from the cairo surface
 * or as one grey channel written pixel by pixel.
 */
#include "bench/raster/Pictures.h"

#include "platform/graphics/tests/PngWriter.h"
#include "printer-extension/graphics/tests/TestImages.h"

#include <png.h>

#include <cstring>

namespace benchpictures {

platform::Bytes png(Picture picture, Layout layout, int64_t height) {
    CairoImage image = picture == Picture::Text ? testimages::receipt(kWidth, height)
                                                : testimages::photo(kWidth, height);
    if (layout == Layout::Rgba) {
        return testimages::encodePng(image.get());
    }
    const uint8_t* data = cairo_image_surface_get_data(image.get());
    // Rows lie stride bytes apart, which may be more than four times the width, so offsets must
    // use it.
    int64_t stride = cairo_image_surface_get_stride(image.get());
    // Both pictures are grey already: red carries the value.
    return pngtest::write(static_cast<int>(kWidth), static_cast<int>(height),
                          {"grey", PNG_COLOR_TYPE_GRAY, 8}, [&](int x, int y) -> pngtest::Rgba {
                              uint32_t w;
                              std::memcpy(&w, data + y * stride + x * 4, 4);
                              // The word is read in native byte order with red in bits 16 to 23:
                              // 0xFF5A5A5A shifted gives 0xFF5A, and the cast keeps 0x5A.
                              auto v = static_cast<uint8_t>(w >> 16);
                              return {v, v, v, 255};
                          });
}

std::string name(Picture picture, Layout layout) {
    return std::string(picture == Picture::Text ? "text" : "photo") +
           (layout == Layout::Rgba ? "-rgba" : "-grey");
}

} // namespace benchpictures
