#pragma once

#include "printer-extension/graphics/CairoImage.h"

#include <cstdint>

// One pixel as the converters hand it out: colour premultiplied by alpha; alpha 0 is transparent.
struct ARGBPixel {
    uint8_t alpha = 0;
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
};

// The picture both image converters share: a table of premultiplied ARGB pixels with one black
// rule, one grey rule and one error diffusion. Every dot outside the picture answers transparent,
// so readers may round rows up to whole bytes.
class ARGBBitmap {
public:
    ARGBBitmap() = default;
    ARGBBitmap(const ARGBBitmap&) = delete;
    ARGBBitmap& operator=(const ARGBBitmap&) = delete;
    virtual ~ARGBBitmap() = default;

    int64_t width() const { return width_; }
    int64_t height() const { return height_; }

    bool isPixelBlack(int64_t x, int64_t y) const;
    // 0 (black) .. 255 (white), lightened by half for dithering; transparent is 255.
    int64_t getPixelGrayLevel(int64_t x, int64_t y) const;
    // Serpentine error diffusion: afterwards every pixel is pure black or pure white.
    void effectDiffusion();

    ARGBPixel pixel(int64_t x, int64_t y) const;
    void setPixel(int64_t x, int64_t y, ARGBPixel pixel);

    // Packs row y into `count` bytes, eight dots a byte from dot 0, the leftmost dot in the high
    // bit, 1 for black. Dots past the picture are 0.
    void packRow(int64_t y, uint8_t* out, int64_t count) const;

protected:
    // Takes the drawn picture. A missing image leaves the bitmap empty (0 x 0).
    void adopt(CairoImage picture);
    // Draws `image` stretched to width x height, after turning it `quarterTurns` clockwise (0..3),
    // and adopts the result; the size is that of the turned picture.
    void drawFrom(cairo_surface_t* image, int64_t width, int64_t height, int quarterTurns,
                  bool diffusion);

private:
    uint32_t word(int64_t x, int64_t y) const;

    CairoImage picture_;
    uint8_t* data_ = nullptr;
    int64_t stride_ = 0;
    int64_t width_ = 0;
    int64_t height_ = 0;
};
