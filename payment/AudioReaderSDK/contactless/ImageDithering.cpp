#include "payment/AudioReaderSDK/contactless/ImageDithering.h"

#include "platform/ui/Image.h"

#include <cairo.h>

#include <cmath>

namespace payment {

namespace {

// The image drawn whole into `width` × `height` pixels of opaque grey, row 0 at the top; what the
// image leaves transparent stays black, as in a fresh grey bitmap.
std::vector<uint8_t> greyPixels(const platform::ui::Image& image, int width, int height) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t* cr = cairo_create(surface);
    const double pixelWidth = cairo_image_surface_get_width(image.surface());
    const double pixelHeight = cairo_image_surface_get_height(image.surface());
    cairo_scale(cr, width / pixelWidth, height / pixelHeight);
    cairo_set_source_surface(cr, image.surface(), 0, 0);
    // Squeezing must not pull the black background in at the image's edges.
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);

    std::vector<uint8_t> grey(static_cast<size_t>(width) * static_cast<size_t>(height));
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; ++y) {
        const auto* row =
            reinterpret_cast<const uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
        for (int x = 0; x < width; ++x) {
            const uint32_t pixel = row[x];
            const uint32_t r = pixel >> 16 & 0xFF;
            const uint32_t g = pixel >> 8 & 0xFF;
            const uint32_t b = pixel & 0xFF;
            grey[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] =
                static_cast<uint8_t>((r * 299 + g * 587 + b * 114 + 500) / 1000);
        }
    }
    cairo_surface_destroy(surface);
    return grey;
}

// Floyd-Steinberg with weights 7, 5, 1 and 3 sixteenths; the two last columns and the first are
// only thresholded, as the tags' own tools do it.
void diffuse(std::vector<int16_t>& work, int width, int y) {
    auto at = [&](int row, int column) -> int16_t& {
        return work[static_cast<size_t>(row) * static_cast<size_t>(width) +
                    static_cast<size_t>(column)];
    };
    for (int x = 1; x < width - 2; ++x) {
        const int v = at(y, x);
        const bool white = v > 128;
        const int e = white ? 255 - v : v;
        const int sign = white ? -1 : 1;
        at(y, x + 1) = static_cast<int16_t>(at(y, x + 1) + sign * ((7 * e) >> 4));
        at(y + 1, x) = static_cast<int16_t>(at(y + 1, x) + sign * ((5 * e) >> 4));
        at(y + 1, x + 1) = static_cast<int16_t>(at(y + 1, x + 1) + sign * (e >> 4));
        at(y + 1, x - 1) = static_cast<int16_t>(at(y + 1, x - 1) + sign * ((3 * e) >> 4));
        at(y, x) = white ? 255 : 0;
    }
}

} // namespace

platform::Bytes ditherGreyRows(const std::vector<uint8_t>& grey, int width, int height, int offset,
                               int bytesPerRow) {
    const size_t w = static_cast<size_t>(width);
    std::vector<int16_t> work(w * (static_cast<size_t>(height) + 1), 0);
    std::copy(grey.begin(), grey.begin() + static_cast<ptrdiff_t>(w * static_cast<size_t>(height)),
              work.begin());
    const size_t outRow = static_cast<size_t>(bytesPerRow) * 8;
    platform::Bytes output(outRow * static_cast<size_t>(height), 0);
    for (int y = 0; y < height; ++y) {
        diffuse(work, width, y);
        for (int x = 0; x < width; ++x) {
            if (work[static_cast<size_t>(y) * w + static_cast<size_t>(x)] < 128) {
                output[static_cast<size_t>(y) * outRow + static_cast<size_t>(x + offset)] = 1;
            }
        }
    }
    return output;
}

std::optional<platform::Bytes>
PREFIX_getDitheredData(const std::shared_ptr<const platform::ui::Image>& image, int align,
                       int maxWidth, int& bytesPerRow) {
    if (!image || image->scale() <= 0) {
        return std::nullopt;
    }
    const double scale = image->scale();
    int width =
        static_cast<int>(std::trunc(cairo_image_surface_get_width(image->surface()) / scale));
    const int height =
        static_cast<int>(std::trunc(cairo_image_surface_get_height(image->surface()) / scale));
    width = std::min(width, maxWidth);
    if (width < 1 || height < 1) {
        return std::nullopt;
    }
    const int offset = align == DitherAlignRight    ? maxWidth - width
                       : align == DitherAlignCentre ? (maxWidth - width) / 2
                                                    : 0;
    bytesPerRow = (width + offset + 7) / 8;
    return ditherGreyRows(greyPixels(*image, width, height), width, height, offset, bytesPerRow);
}

std::optional<DisplayTagBitmap>
displayTagBitmap(const std::shared_ptr<const platform::ui::Image>& image, int top) {
    constexpr int kScreenWidth = 200;
    constexpr int kScreenHeight = 96;
    constexpr size_t kSpare = 256;
    int stride = 0;
    const auto pixels = PREFIX_getDitheredData(image, DitherAlignLeft, kScreenWidth, stride);
    if (!pixels) {
        return std::nullopt;
    }
    DisplayTagBitmap bitmap;
    bitmap.width = stride * 8;
    const int height = static_cast<int>(
        std::trunc(cairo_image_surface_get_height(image->surface()) / image->scale()));
    bitmap.rows = std::max(0, std::min(height, kScreenHeight - top));
    const size_t rowPixels = static_cast<size_t>(bitmap.width);
    bitmap.bits.assign(static_cast<size_t>(stride) * static_cast<size_t>(bitmap.rows) + kSpare, 0);
    for (size_t at = 0; at < rowPixels * static_cast<size_t>(bitmap.rows); ++at) {
        if ((*pixels)[at] != 0) {
            bitmap.bits[at >> 3] |= static_cast<uint8_t>(0x80 >> (at & 7));
        }
    }
    return bitmap;
}

} // namespace payment
