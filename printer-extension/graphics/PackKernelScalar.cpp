/*
 * Plain one-pixel-at-a-time versions of the row operations: packing pixels to one bit each, and
 * turning them into darkness values. They apply the per-pixel rules of PackKernels.h directly, and
 * the vector kernels hand their leftover pixels to the darkness functions here.
 */
#include "printer-extension/graphics/PackKernels.h"

#include <cstring>

namespace raster {

namespace {

// The first pixel of each eight ends in the highest bit. Returns the index of the last byte with a
// black pixel, or -1 for a blank row.
int64_t packWords(const uint32_t* pixels, int64_t bytes, uint8_t* out, bool opaque) {
    int64_t last = -1;
    for (int64_t i = 0; i < bytes; ++i) {
        const uint32_t* p = pixels + i * 8;
        unsigned b = 0;
        for (int bit = 0; bit < 8; ++bit) {
            b = b << 1 | blackWord(p[bit], opaque);
        }
        out[i] = static_cast<uint8_t>(b);
        last = b != 0 ? i : last;
    }
    return last;
}

int64_t packGrey(const uint8_t* pixels, int64_t bytes, uint8_t* out) {
    int64_t last = -1;
    for (int64_t i = 0; i < bytes; ++i) {
        const uint8_t* p = pixels + i * 8;
        unsigned b = 0;
        for (int bit = 0; bit < 8; ++bit) {
            b = b << 1 | blackGrey(p[bit]);
        }
        out[i] = static_cast<uint8_t>(b);
        last = b != 0 ? i : last;
    }
    return last;
}

void darknessWords(const uint32_t* pixels, int64_t count, int32_t* out, bool opaque) {
    for (int64_t i = 0; i < count; ++i) {
        out[i] = isTransparent(pixels[i], opaque) ? 0 : darknessOfSum(componentSum(pixels[i]));
    }
}

void darknessGrey(const uint8_t* pixels, int64_t count, int32_t* out) {
    for (int64_t i = 0; i < count; ++i) {
        // A grey pixel counts as three equal components, hence the factor 3.
        out[i] = darknessOfSum(3u * pixels[i]);
    }
}

bool always() {
    return true;
}

} // namespace

const PackKernel kScalarKernel{"scalar", always, packWords, packGrey, darknessWords, darknessGrey};

} // namespace raster
