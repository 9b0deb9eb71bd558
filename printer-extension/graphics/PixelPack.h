#pragma once

#include "platform/graphics/PixelRows.h"

#include <cstdint>
#include <span>

// The black rule and the grey rule applied to whole rows at once. One opaque pixel is black when
// red + green + blue is below 381; a transparent one never is. Its darkness for dithering is
// 255 minus its grey level min(255, (red + green + blue) / 2), and 0 when transparent.
namespace raster {

// One implementation of the row rules; several exist for the instruction sets a processor may
// have, and all give the same bytes.
struct PackKernel {
    const char* name;
    bool (*available)();
    // Packs 8 x `bytes` pixels into `bytes` bytes, the leftmost dot in the high bit, 1 for black;
    // returns the index of the last non-zero byte, -1 when all are 0. `opaque` ignores alpha.
    int64_t (*packWords)(const uint32_t* pixels, int64_t bytes, uint8_t* out, bool opaque);
    int64_t (*packGrey)(const uint8_t* pixels, int64_t bytes, uint8_t* out);
    // Darkness of `count` pixels.
    void (*darknessWords)(const uint32_t* pixels, int64_t count, int32_t* out, bool opaque);
    void (*darknessGrey)(const uint8_t* pixels, int64_t count, int32_t* out);
};

// Every implementation built in, the plain one first; tests and benchmarks compare them.
std::span<const PackKernel> packKernels();
// The fastest implementation this processor runs.
const PackKernel& bestKernel();

// Packs one row of `width` pixels into `count` bytes (dots past the width are 0) and returns the
// index of the last non-zero byte, -1 for a blank row.
int64_t packRow(const PackKernel& kernel, platform::PixelFormat format, const uint8_t* row,
                int64_t width, uint8_t* out, int64_t count);

// Darkness of the `width` pixels of one row.
void darknessRow(const PackKernel& kernel, platform::PixelFormat format, const uint8_t* row,
                 int64_t width, int32_t* out);

} // namespace raster
