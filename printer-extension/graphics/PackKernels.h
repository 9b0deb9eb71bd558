#pragma once

#include "printer-extension/graphics/PixelPack.h"

#include <cstdint>

// The row rules per pixel, and the implementations PixelPack chooses from.
namespace raster {

constexpr unsigned kBlackSum = 381; // (126, 127, 127) is black, the grey (127, 127, 127) is not
constexpr unsigned kBlackGrey = 127;

inline unsigned componentSum(uint32_t w) {
    return ((w >> 16) & 0xFF) + ((w >> 8) & 0xFF) + (w & 0xFF);
}

inline bool isTransparent(uint32_t w, bool opaque) {
    return !opaque && (w >> 24) == 0;
}

inline unsigned blackWord(uint32_t w, bool opaque) {
    return static_cast<unsigned>(!isTransparent(w, opaque)) &
           static_cast<unsigned>(componentSum(w) < kBlackSum);
}

inline unsigned blackGrey(uint8_t g) {
    return static_cast<unsigned>(g < kBlackGrey);
}

// Grey level by the sum of the three components: trunc(sum / 3.0 * 1.5) capped at 255, which is
// exactly sum / 2 capped at 255 for every sum from 0 to 765.
inline int32_t darknessOfSum(unsigned sum) {
    unsigned grey = sum >> 1;
    return 255 - static_cast<int32_t>(grey < 255 ? grey : 255);
}

// Each of the eight bytes of `v` with its bits in the opposite order.
inline uint64_t reverseBitsInBytes(uint64_t v) {
    v = ((v >> 1) & 0x5555555555555555u) | ((v & 0x5555555555555555u) << 1);
    v = ((v >> 2) & 0x3333333333333333u) | ((v & 0x3333333333333333u) << 2);
    return ((v >> 4) & 0x0F0F0F0F0F0F0F0Fu) | ((v & 0x0F0F0F0F0F0F0F0Fu) << 4);
}

// Index of the last non-zero byte of the eight little-endian bytes `v` stored at byte `at`, or
// `last` when `v` is 0.
inline int64_t lastInkOf(uint64_t v, int64_t at, int64_t last) {
    return v == 0 ? last : at + (63 - __builtin_clzll(v)) / 8;
}

extern const PackKernel kScalarKernel;
#if defined(__x86_64__)
extern const PackKernel kSse2Kernel;
extern const PackKernel kAvx2Kernel;
#endif

} // namespace raster
