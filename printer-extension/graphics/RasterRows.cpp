/*
 * Works out the printed width and trims packed rows in place.
 */
#include "printer-extension/graphics/RasterRows.h"

#include <algorithm>
#include <cstring>

namespace raster {

int64_t printedWidth(const ARGBBitmap& converter, int64_t limit) {
    return std::clamp<int64_t>(converter.width(), 0, limit);
}

int64_t lastNonZero(const uint8_t* bytes, int64_t count) {
    for (int64_t i = count - 1; i >= 0; --i) {
        if (bytes[i] != 0) {
            return i;
        }
    }
    return -1;
}

void narrowRows(uint8_t* rows, int64_t rowCount, int64_t stride, int64_t keep) {
    // Row 0 is already in place. Going upwards with keep no larger than stride, no row is
    // overwritten before it has been moved.
    for (int64_t r = 1; r < rowCount; ++r) {
        std::memmove(rows + r * keep, rows + r * stride, static_cast<size_t>(keep));
    }
}

} // namespace raster
