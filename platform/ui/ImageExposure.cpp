/*
 * Brightens or darkens a picture by working on a copy of its pixels. The source is painted into a
 * new surface, then each pixel is unpacked, its three colour channels go through adjustChannel()
 * with one common gain, and the result is packed again with the old alpha. The source image is
 * left as it was.
 */
#include "platform/ui/ImageExposure.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace platform::ui {

namespace {

double toLinear(double v) {
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

// The clamp comes first because a gain above 1 can push linear light past 1; such colours end at
// full brightness.
double toEncoded(double v) {
    v = std::clamp(v, 0.0, 1.0);
    return v <= 0.0031308 ? v * 12.92 : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
}

// Cairo keeps colours premultiplied by alpha: the curve applies to the straight colour, so
// each channel is divided out first and multiplied back after.
uint8_t adjustChannel(uint8_t premultiplied, uint8_t alpha, double gain) {
    if (alpha == 0) {
        return 0;
    }
    // The min keeps a channel larger than its alpha from counting as brighter than 1.
    double straight = std::min(1.0, premultiplied / static_cast<double>(alpha));
    // With gain 0.5, an opaque 255 becomes linear 0.5, encodes to about 0.735 and ends as 188, not
    // 128.
    double out = toEncoded(toLinear(straight) * gain) * alpha;
    return static_cast<uint8_t>(std::lround(std::clamp(out, 0.0, 255.0)));
}

} // namespace

Image::Ptr exposureAdjusted(const Image& image, double ev) {
    int w = image.pixelWidth();
    int h = image.pixelHeight();
    cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(out);
    cairo_set_source_surface(cr, image.surface(), 0, 0);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    // Cairo must finish its drawing before the bytes are touched directly, and be told afterwards
    // through mark_dirty that they changed.
    cairo_surface_flush(out);
    double gain = std::exp2(ev);
    unsigned char* data = cairo_image_surface_get_data(out);
    int stride = cairo_image_surface_get_stride(out);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (int x = 0; x < w; ++x) {
            uint32_t p = row[x];
            auto a = static_cast<uint8_t>(p >> 24);
            std::array<uint8_t, 3> c{static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8),
                                     static_cast<uint8_t>(p)};
            for (auto& v : c) {
                v = adjustChannel(v, a, gain);
            }
            row[x] = (uint32_t{a} << 24) | (uint32_t{c[0]} << 16) | (uint32_t{c[1]} << 8) | c[2];
        }
    }
    cairo_surface_mark_dirty(out);
    return std::make_shared<Image>(out, image.scale());
}

} // namespace platform::ui
