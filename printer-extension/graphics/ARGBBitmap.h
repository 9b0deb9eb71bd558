#pragma once

#include "platform/graphics/PixelRows.h"
#include "printer-extension/graphics/CairoImage.h"

#include <cstdint>
#include <vector>

// One pixel as the converters hand it out: colour premultiplied by alpha; alpha 0 is transparent.
struct ARGBPixel {
    uint8_t alpha = 0;
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
};

// The picture both image converters share, with one black rule, one grey rule and one error
// diffusion. It is held in one of two ways: the drawn (or the caller's own, when it is already
// the right size) image surface, read directly; or, once dithered or read from a row stream, the
// black and white decisions packed eight dots a byte. Every dot outside the picture answers
// transparent, so readers may round rows up to whole bytes.
class ARGBBitmap {
public:
    ARGBBitmap() = default;
    ARGBBitmap(const ARGBBitmap&) = delete;
    ARGBBitmap& operator=(const ARGBBitmap&) = delete;
    virtual ~ARGBBitmap() = default;

    int64_t width() const { return width_; }
    int64_t height() const { return height_; }

    // Whether a picture of this size can be read from rows (a header may claim any size).
    static bool rowsFit(int64_t width, int64_t height);

    bool isPixelBlack(int64_t x, int64_t y) const;
    // 0 (black) .. 255 (white), lightened by half for dithering; transparent is 255.
    int64_t getPixelGrayLevel(int64_t x, int64_t y) const;
    // Serpentine error diffusion: afterwards every pixel is pure black or pure white.
    void effectDiffusion();

    // After diffusion, or for a picture read from rows, the colour is the decision alone.
    ARGBPixel pixel(int64_t x, int64_t y) const;

    // Packs row y into `count` bytes, eight dots a byte from dot 0, the leftmost dot in the high
    // bit, 1 for black. Dots past the picture are 0. Returns the index of the last non-zero byte,
    // -1 for a blank row.
    int64_t packRow(int64_t y, uint8_t* out, int64_t count) const;

protected:
    // Reads `image` as it is; a missing or unreadable image leaves the bitmap empty (0 x 0).
    void adopt(CairoImage image);
    // Draws `image` stretched to width x height, after turning it `quarterTurns` clockwise (0..3),
    // and adopts the result; the size is that of the turned picture. An image already of that
    // size and not turned is read in place.
    void drawFrom(cairo_surface_t* image, int64_t width, int64_t height, int quarterTurns,
                  bool diffusion);
    // Reads the picture row by row, packing (or dithering) each as it comes. A stream that breaks
    // off leaves the bitmap empty.
    void readRows(platform::PixelRows& rows, bool diffusion);

private:
    const uint8_t* rowData(int64_t y) const { return data_ + y * stride_; }
    uint32_t word(int64_t x, int64_t y) const;
    bool packedBit(int64_t x, int64_t y) const;
    void clear();

    CairoImage picture_;
    const uint8_t* data_ = nullptr;
    int64_t stride_ = 0;
    platform::PixelFormat format_ = platform::PixelFormat::Argb32;
    // The packed decisions, and for each row the index of its last non-zero byte.
    struct Packed {
        std::vector<uint8_t> bits;
        std::vector<int32_t> lastInk;
        int64_t stride = 0;
        // Room for `height` rows of `width` dots; false when the memory cannot be had.
        bool reserve(int64_t width, int64_t height);
        uint8_t* row(int64_t y) { return bits.data() + y * stride; }
    };
    void adoptPacked(Packed packed, int64_t width, int64_t height);

    bool packed_ = false;
    std::vector<uint8_t> bits_;
    std::vector<int32_t> lastInk_;
    int64_t bitStride_ = 0;
    int64_t width_ = 0;
    int64_t height_ = 0;
};
