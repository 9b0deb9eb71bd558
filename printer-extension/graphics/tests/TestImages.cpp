/*
 * Builds Cairo test pictures from a function of the pixel position, so the same size gives the
 * same picture on each run. `make` is the one place that writes pixels; the solid, two-colour,
 * receipt, photo and row pictures supply its colour function directly or through `blackWhere`.
 */
#include "printer-extension/graphics/tests/TestImages.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace testimages {

CairoImage make(int64_t width, int64_t height,
                const std::function<uint32_t(int64_t, int64_t)>& colour) {
    CairoImage image = newArgbImage(width, height);
    // Cairo must finish pending drawing before the pixels are touched directly, and be told by
    // mark_dirty afterwards that they changed.
    cairo_surface_flush(image.get());
    uint8_t* data = cairo_image_surface_get_data(image.get());
    int stride = cairo_image_surface_get_stride(image.get());
    for (int64_t y = 0; y < height; ++y) {
        // The stride counts bytes and can exceed four times the width, so rows are found by byte
        // address before the cast to words.
        auto* row = reinterpret_cast<uint32_t*>(data + y * stride);
        for (int64_t x = 0; x < width; ++x) {
            row[x] = colour(x, y);
        }
    }
    cairo_surface_mark_dirty(image.get());
    return image;
}

CairoImage solid(int64_t width, int64_t height, uint32_t argb) {
    return make(width, height, [argb](int64_t, int64_t) { return argb; });
}

CairoImage blackWhere(int64_t width, int64_t height,
                      const std::function<bool(int64_t, int64_t)>& ink) {
    // Capturing by reference is enough, as `make` calls the function before it returns.
    return make(width, height,
                [&](int64_t x, int64_t y) { return ink(x, y) ? 0xFF000000u : 0xFFFFFFFFu; });
}

platform::Bytes encodePng(cairo_surface_t* image) {
    platform::Bytes png;
    // Cairo hands the PNG over in pieces, and each call appends its piece to `png` through the
    // closure pointer.
    cairo_surface_write_to_png_stream(
        image,
        [](void* closure, const unsigned char* data, unsigned int length) {
            auto* out = static_cast<platform::Bytes*>(closure);
            out->insert(out->end(), data, data + length);
            return CAIRO_STATUS_SUCCESS;
        },
        &png);
    return png;
}

// Lines are 32 rows high with strokes in rows 6 to 25, and every fifth line is blank. Each 12-dot
// cell has an upright, a slanted and a one-row horizontal stroke. The modulo 9 test leaves some
// cells empty like spaces, and the last 16 columns stay white.
CairoImage receipt(int64_t width, int64_t height) {
    return blackWhere(width, height, [width](int64_t x, int64_t y) {
        int64_t line = y / 32;
        int64_t inLine = y % 32;
        bool textRow = inLine >= 6 && inLine < 26 && line % 5 != 4;
        int64_t glyph = x / 12;
        bool stroke = (x % 12 < 2) || ((x + y + glyph * 7) % 12 < 2) || (inLine == 6 + glyph % 19);
        return textRow && x < width - 16 && stroke && (glyph * 31 + line * 17) % 9 != 0;
    });
}

// The waves swing 0.25 each around 0.5, so `v` stays within 0 to 1 and the clamp only catches
// rounding. Pixel (0, 0) is 0.75, giving grey 191. Position is taken as a fraction of the size, so
// the pattern stretches with the picture.
CairoImage photo(int64_t width, int64_t height) {
    return make(width, height, [width, height](int64_t x, int64_t y) {
        double fx = static_cast<double>(x) / static_cast<double>(width);
        double fy = static_cast<double>(y) / static_cast<double>(height);
        double v =
            0.5 + 0.25 * std::sin(fx * 11.0 + fy * 3.0) + 0.25 * std::cos(fy * 23.0 - fx * 5.0);
        auto c = static_cast<uint32_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0));
        return 0xFF000000u | c << 16 | c << 8 | c;
    });
}

// Needs at least one row, and no row shorter than the first, which sets the width. Characters
// other than '1' are white.
CairoImage fromRows(const std::vector<std::string>& rows) {
    return blackWhere(static_cast<int64_t>(rows[0].size()), static_cast<int64_t>(rows.size()),
                      [&](int64_t x, int64_t y) {
                          return rows[static_cast<size_t>(y)][static_cast<size_t>(x)] == '1';
                      });
}

} // namespace testimages
