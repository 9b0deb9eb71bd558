#include "printer-extension/graphics/SerpentineDither.h"

#include <cstring>

namespace {

// The serial part of one row in direction `step` (+1 or -1): everything that does not depend on
// the pixel before (the error from the row above plus the pixel's darkness) is already in `base`.
// The shares for the next row are kept in registers until each entry is complete, then written
// once.
template <int step>
void chain(const int32_t* base, int32_t* next, uint8_t* decisions, int64_t width) {
    int64_t x = step > 0 ? 0 : width - 1;
    int32_t ahead = 0;    // 7/16 of the previous pixel's remainder
    int32_t below = 0;    // next-row entry under the previous pixel, two shares in
    int32_t diagonal = 0; // next-row entry under this pixel, one share in
    for (int64_t i = 0; i < width; ++i, x += step) {
        int32_t e = base[x] + ahead;
        int32_t over = e - 255;
        bool black = over >= 0;
        int32_t q = (black ? over : e) >> 4;
        decisions[x] = black ? 0 : 255;
        ahead = 7 * q;
        next[x - step] = below + 3 * q;
        below = diagonal + 5 * q;
        diagonal = q;
    }
    next[x - step] = below;
}

} // namespace

SerpentineDither::SerpentineDither(int64_t width)
    : width_(width), current_(static_cast<size_t>(width + 2), 0),
      next_(static_cast<size_t>(width + 2), 0), darkness_(static_cast<size_t>(width)),
      decisions_(static_cast<size_t>(width)) {}

int64_t SerpentineDither::ditherRow(const raster::PackKernel& kernel, platform::PixelFormat format,
                                    const uint8_t* row, uint8_t* out, int64_t count) {
    int32_t* darkness = darkness_.data();
    int32_t* current = current_.data() + 1;
    raster::darknessRow(kernel, format, row, width_, darkness);
    for (int64_t x = 0; x < width_; ++x) {
        darkness[x] += current[x];
    }
    if (y_ % 2 == 0) {
        chain<1>(darkness, next_.data() + 1, decisions_.data(), width_);
    } else {
        chain<-1>(darkness, next_.data() + 1, decisions_.data(), width_);
    }
    ++y_;
    current_.swap(next_);
    if (format == platform::PixelFormat::Argb32) {
        for (int64_t x = 0; x < width_; ++x) {
            uint32_t w;
            std::memcpy(&w, row + x * 4, 4);
            decisions_[static_cast<size_t>(x)] |= (w >> 24) == 0 ? 255 : 0;
        }
    }
    return raster::packRow(kernel, platform::PixelFormat::Grey8, decisions_.data(), width_, out,
                           count);
}
