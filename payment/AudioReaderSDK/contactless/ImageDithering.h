#pragma once

#include "platform/foundation/Bytes.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace platform::ui {
class Image;
}

namespace payment {

// Where a dithered image lies within `maxWidth` columns.
enum DitherAlign : int { DitherAlignLeft = 0, DitherAlignCentre = 1, DitherAlignRight = 2 };

// Error diffusion of 8-bit grey rows (0 black .. 255 white, `width` bytes a row) into one byte
// a pixel, 1 for black, in rows of `bytesPerRow` × 8 bytes with `offset` blank columns in front.
platform::Bytes ditherGreyRows(const std::vector<uint8_t>& grey, int width, int height, int offset,
                               int bytesPerRow);

// The image in grey, squeezed to at most `maxWidth` columns, dithered to one byte a pixel (1 for
// black) in rows of `bytesPerRow` × 8 bytes, placed as `align` says. Nothing (and `bytesPerRow`
// untouched) for a missing or empty image.
std::optional<platform::Bytes>
PREFIX_getDitheredData(const std::shared_ptr<const platform::ui::Image>& image, int align,
                       int maxWidth, int& bytesPerRow);

// A picture for a display tag: rows of `width` / 8 bytes, one bit a pixel, most significant
// first, set = black, followed by spare bytes, since the tag reads whole 16-byte blocks.
struct DisplayTagBitmap {
    platform::Bytes bits;
    int width = 0;
    int rows = 0;
};

// The image dithered, left aligned in at most 200 columns, packed for drawing at row `top`:
// the rows that fit on the screen from there. Nothing for a missing or empty image.
std::optional<DisplayTagBitmap>
displayTagBitmap(const std::shared_ptr<const platform::ui::Image>& image, int top);

} // namespace payment
