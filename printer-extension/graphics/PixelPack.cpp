/*
 * Applies the black and darkness rules to one row through a chosen kernel. Packing hands the whole
 * bytes to the kernel, then finishes the last few pixels one by one and clears the rest of the
 * output.
 */
#include "printer-extension/graphics/PixelPack.h"

#include "printer-extension/graphics/PackKernels.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace raster {

namespace {

#if defined(__x86_64__)
// Order matters: bestKernel searches from the back, so a preferred kernel must stand after those
// it replaces.
const std::array<PackKernel, 3> kKernels{kScalarKernel, kSse2Kernel, kAvx2Kernel};
#else
const std::array<PackKernel, 1> kKernels{kScalarKernel};
#endif

unsigned blackAt(platform::PixelFormat format, const uint8_t* row, int64_t x) {
    if (format == platform::PixelFormat::Grey8) {
        return blackGrey(row[x]);
    }
    uint32_t w;
    // Copying the four bytes puts no alignment demand on the row pointer.
    std::memcpy(&w, row + x * 4, 4);
    return blackWord(w, format == platform::PixelFormat::Rgb24);
}

} // namespace

std::span<const PackKernel> packKernels() {
    return kKernels;
}

const PackKernel& bestKernel() {
    // Chosen once and kept. At least one kernel must report itself available, or there is nothing
    // to refer to.
    static const PackKernel& best = *std::find_if(
        kKernels.rbegin(), kKernels.rend(), [](const PackKernel& k) { return k.available(); });
    return best;
}

int64_t packRow(const PackKernel& kernel, platform::PixelFormat format, const uint8_t* row,
                int64_t width, uint8_t* out, int64_t count) {
    if (count <= 0) {
        return -1;
    }
    // With width 20 and count 3, the kernel packs 2 bytes and pixels 16 to 19 go to bits 7 to 4 of
    // the third.
    int64_t full = std::min(count, width / 8);
    int64_t last = format == platform::PixelFormat::Grey8
                       ? kernel.packGrey(row, full, out)
                       : kernel.packWords(reinterpret_cast<const uint32_t*>(row), full, out,
                                          format == platform::PixelFormat::Rgb24);
    if (full == count) {
        return last;
    }
    unsigned partial = 0;
    for (int64_t x = full * 8; x < width; ++x) {
        partial |= blackAt(format, row, x) << (7 - (x - full * 8));
    }
    // A width divisible by 8 leaves partial at 0, which clears this byte like those after it.
    out[full] = static_cast<uint8_t>(partial);
    std::memset(out + full + 1, 0, static_cast<size_t>(count - full - 1));
    return partial != 0 ? full : last;
}

void darknessRow(const PackKernel& kernel, platform::PixelFormat format, const uint8_t* row,
                 int64_t width, int32_t* out) {
    if (format == platform::PixelFormat::Grey8) {
        kernel.darknessGrey(row, width, out);
    } else {
        kernel.darknessWords(reinterpret_cast<const uint32_t*>(row), width, out,
                             format == platform::PixelFormat::Rgb24);
    }
}

} // namespace raster
