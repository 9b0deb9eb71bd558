/*
 * Splits a feed of any length into commands that each stay within their limit; a length of zero or
 * less adds nothing.
 */
#include "printer-extension/graphics/RasterFeeds.h"

#include <algorithm>

namespace raster {

void appendDotFeeds(platform::Bytes& out, int64_t dots, uint8_t prefix0, uint8_t prefix1) {
    while (dots > 0) {
        // 600 dots become feeds of 255, 255 and 90.
        int64_t n = std::min<int64_t>(dots, 255);
        out.insert(out.end(), {prefix0, prefix1, static_cast<uint8_t>(n)});
        dots -= n;
    }
}

void appendRasterGraphicsFeeds(platform::Bytes& out, int64_t rows) {
    while (rows > 0) {
        int64_t n = std::min<int64_t>(rows, 100);
        // Three decimal digits, zeros included: 37 rows are sent as "037".
        out.insert(out.end(), {0x1B, 0x2A, 0x72, 0x59, static_cast<uint8_t>('0' + n / 100),
                               static_cast<uint8_t>('0' + n / 10 % 10),
                               static_cast<uint8_t>('0' + n % 10), 0x00});
        rows -= n;
    }
}

} // namespace raster
