#include "printer-extension/graphics/ARGBBitmap.h"

#include <array>
#include <cstring>
#include <vector>

namespace {

// Below this sum of red, green and blue an opaque pixel is black: (126, 127, 127) is, the grey
// (127, 127, 127) is not.
constexpr unsigned kBlackSum = 381;

inline unsigned componentSum(uint32_t w) {
    return ((w >> 16) & 0xFF) + ((w >> 8) & 0xFF) + (w & 0xFF);
}

inline unsigned blackBit(uint32_t w) {
    return static_cast<unsigned>((w >> 24) != 0) &
           static_cast<unsigned>(componentSum(w) < kBlackSum);
}

// The grey level of an opaque pixel by its component sum, computed once in double precision
// exactly as trunc(sum / 3.0 * 1.5) capped at 255, so no rounding shortcut can differ from it.
const std::array<uint8_t, 766>& greyBySum() {
    static const std::array<uint8_t, 766> table = [] {
        std::array<uint8_t, 766> t{};
        for (size_t sum = 0; sum < t.size(); ++sum) {
            double level = static_cast<double>(sum) / 3.0 * 1.5;
            t[sum] = static_cast<uint8_t>(level >= 255.0 ? 255 : static_cast<int>(level));
        }
        return t;
    }();
    return table;
}

inline int greyLevel(uint32_t w) {
    return (w >> 24) == 0 ? 255 : greyBySum()[componentSum(w)];
}

} // namespace

uint32_t ARGBBitmap::word(int64_t x, int64_t y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) {
        return 0;
    }
    uint32_t w;
    std::memcpy(&w, data_ + y * stride_ + x * 4, 4);
    return w;
}

bool ARGBBitmap::isPixelBlack(int64_t x, int64_t y) const {
    return blackBit(word(x, y)) != 0;
}

int64_t ARGBBitmap::getPixelGrayLevel(int64_t x, int64_t y) const {
    return greyLevel(word(x, y));
}

ARGBPixel ARGBBitmap::pixel(int64_t x, int64_t y) const {
    uint32_t w = word(x, y);
    return {static_cast<uint8_t>(w >> 24), static_cast<uint8_t>(w >> 16),
            static_cast<uint8_t>(w >> 8), static_cast<uint8_t>(w)};
}

void ARGBBitmap::setPixel(int64_t x, int64_t y, ARGBPixel p) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) {
        return;
    }
    uint32_t w = uint32_t{p.alpha} << 24 | uint32_t{p.red} << 16 | uint32_t{p.green} << 8 | p.blue;
    std::memcpy(data_ + y * stride_ + x * 4, &w, 4);
}

void ARGBBitmap::packRow(int64_t y, uint8_t* out, int64_t count) const {
    if (count <= 0) {
        return;
    }
    std::memset(out, 0, static_cast<size_t>(count));
    if (y < 0 || y >= height_) {
        return;
    }
    const auto* row = reinterpret_cast<const uint32_t*>(data_ + y * stride_);
    int64_t fullBytes = std::min(count, width_ / 8);
    for (int64_t i = 0; i < fullBytes; ++i) {
        const uint32_t* p = row + i * 8;
        out[i] = static_cast<uint8_t>(
            blackBit(p[0]) << 7 | blackBit(p[1]) << 6 | blackBit(p[2]) << 5 | blackBit(p[3]) << 4 |
            blackBit(p[4]) << 3 | blackBit(p[5]) << 2 | blackBit(p[6]) << 1 | blackBit(p[7]));
    }
    if (fullBytes < count) {
        for (int64_t x = fullBytes * 8; x < width_; ++x) {
            out[fullBytes] |= static_cast<uint8_t>(blackBit(row[x]) << (7 - (x - fullBytes * 8)));
        }
    }
}

namespace {

// One pixel of the serpentine pass: `carried` is the error that reached the pixel from the row
// above, `ahead` the share of the pixel before it. Adds the pixel's darkness, turns it black (at
// 255 or more) or white, and returns the remainder to spread. Alpha stays. The error from the
// row above and the darkness are summed before `ahead`, which is the only serial dependency.
inline int32_t ditherPixel(uint32_t& pixel, int32_t carried, int32_t ahead) {
    int32_t e = (carried + (255 - greyLevel(pixel))) + ahead;
    bool black = e >= 255;
    uint32_t white = static_cast<uint32_t>(black) - 1u;
    pixel = (pixel & 0xFF000000u) | (white & 0x00FFFFFFu);
    return black ? e - 255 : e;
}

// One row of the serpentine pass in direction `step` (+1 or -1). The error for the pixel ahead
// (7/16) and the three shares for the next row (3/16 behind, 5/16 below, 1/16 ahead) are kept in
// registers until each entry of the next row is complete, then written once.
template <int step>
void ditherRow(uint32_t* row, const int32_t* current, int32_t* next, int64_t width) {
    int64_t x = step > 0 ? 0 : width - 1;
    int32_t ahead = 0;    // 7/16 of the previous pixel's remainder
    int32_t below = 0;    // next-row entry under the previous pixel, two shares in
    int32_t diagonal = 0; // next-row entry under this pixel, one share in
    for (int64_t i = 0; i < width; ++i, x += step) {
        int32_t q = ditherPixel(row[x], current[x], ahead) >> 4;
        ahead = 7 * q;
        next[x - step] = below + 3 * q;
        below = diagonal + 5 * q;
        diagonal = q;
    }
    next[x - step] = below;
}

} // namespace

void ARGBBitmap::effectDiffusion() {
    if (width_ < 1 || height_ < 1) {
        return;
    }
    // Two rolling rows hold exactly what a whole-picture error table would. One spare entry at
    // each end takes the shares that fall outside the picture.
    std::vector<int32_t> currentRow(static_cast<size_t>(width_ + 2), 0);
    std::vector<int32_t> nextRow(static_cast<size_t>(width_ + 2), 0);
    for (int64_t y = 0; y < height_; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data_ + y * stride_);
        if (y % 2 == 0) {
            ditherRow<1>(row, currentRow.data() + 1, nextRow.data() + 1, width_);
        } else {
            ditherRow<-1>(row, currentRow.data() + 1, nextRow.data() + 1, width_);
        }
        currentRow.swap(nextRow);
    }
    cairo_surface_mark_dirty(picture_.get());
}

void ARGBBitmap::adopt(CairoImage picture) {
    picture_ = std::move(picture);
    if (!picture_) {
        data_ = nullptr;
        stride_ = width_ = height_ = 0;
        return;
    }
    cairo_surface_flush(picture_.get());
    data_ = cairo_image_surface_get_data(picture_.get());
    stride_ = cairo_image_surface_get_stride(picture_.get());
    width_ = cairo_image_surface_get_width(picture_.get());
    height_ = cairo_image_surface_get_height(picture_.get());
}

void ARGBBitmap::drawFrom(cairo_surface_t* image, int64_t width, int64_t height, int quarterTurns,
                          bool diffusion) {
    ImageSize source = imageSize(image);
    bool sideways = quarterTurns % 2 == 1;
    CairoImage picture =
        source.width > 0 && source.height > 0
            ? (sideways ? newArgbImage(height, width) : newArgbImage(width, height))
            : CairoImage{};
    if (!picture) {
        adopt({});
        return;
    }
    cairo_t* cr = cairo_create(picture.get());
    // Exact quarter turns: the matrix holds only 0 and +-1, so no resampling comes of the turn.
    double w = static_cast<double>(width);
    double h = static_cast<double>(height);
    cairo_matrix_t turn;
    switch (quarterTurns) {
    case 1:
        cairo_matrix_init(&turn, 0, 1, -1, 0, h, 0);
        break;
    case 2:
        cairo_matrix_init(&turn, -1, 0, 0, -1, w, h);
        break;
    case 3:
        cairo_matrix_init(&turn, 0, -1, 1, 0, 0, w);
        break;
    default:
        cairo_matrix_init_identity(&turn);
        break;
    }
    cairo_transform(cr, &turn);
    cairo_scale(cr, w / static_cast<double>(source.width), h / static_cast<double>(source.height));
    cairo_set_source_surface(cr, image, 0, 0);
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    bool drawn = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    cairo_destroy(cr);
    adopt(drawn ? std::move(picture) : CairoImage{});
    if (diffusion) {
        effectDiffusion();
    }
}
