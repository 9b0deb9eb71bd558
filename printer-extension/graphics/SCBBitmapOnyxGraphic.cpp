/*
 * Prints a picture one raster row at a time, with the position built into the row as blank dots on
 * the left instead of a separate command. Each picture row is packed, masked to the printed width
 * and shifted into place by shiftRight, then sent with its byte count. Blank rows are counted and
 * go out as one feed before the next inked row or at the end.
 */
#include "printer-extension/graphics/RasterFeeds.h"
#include "printer-extension/graphics/RasterRows.h"
#include "printer-extension/graphics/SCBBitmap.h"
#include "printer-extension/graphics/SCBEncoding.h"

#include <algorithm>
#include <vector>

using platform::Bytes;

namespace {

// Shifts the picture row right by `shift` bits (0..7) into `out`, which starts at the byte that
// holds the first dot.
void shiftRight(const std::vector<uint8_t>& row, int shift, uint8_t* out, int64_t outCount) {
    uint8_t carry = 0;
    for (int64_t i = 0; i < outCount; ++i) {
        // Output may run one byte past the picture row; reading 0 there lets the last carried bits
        // land.
        uint8_t b = i < static_cast<int64_t>(row.size()) ? row[static_cast<size_t>(i)] : 0;
        out[i] = static_cast<uint8_t>(carry | (b >> shift));
        // Bits pushed out on the right open the next byte: with shift 3, 0xFF gives 0x1F here and
        // 0xE0 as carry.
        carry = shift == 0 ? 0 : static_cast<uint8_t>(b << (8 - shift));
    }
}

} // namespace

void SCBBitmap::appendOnyxGraphic(Bytes& commands, const ARGBBitmap& converter, int64_t position,
                                  bool compression) {
    int64_t height = converter.height();
    int64_t p = std::clamp<int64_t>(position, 0, raster::kMaxWidth);
    // Position and picture share one row, so the picture is cut to what is left: at a limit of
    // 1024 dots, position 1000 leaves 24. A position at the limit leaves width 0, and each row
    // then counts as blank.
    int64_t width = std::min(raster::printedWidth(converter), raster::kMaxWidth - p);
    int64_t rowBytes = raster::bytesFor(p + width);
    int64_t pictureBytes = raster::bytesFor(width);
    std::vector<uint8_t> picture(static_cast<size_t>(pictureBytes));
    std::vector<uint8_t> row(static_cast<size_t>(rowBytes));
    int64_t feed = 0;
    for (int64_t y = 0; y < height; ++y) {
        std::fill(row.begin(), row.end(), 0);
        if (width > 0) {
            converter.packRow(y, picture.data(), pictureBytes);
            // Dots past the printed width stay blank, also when the picture is wider.
            if (width % 8 != 0) {
                // A width of 10 uses two bits of the last byte, so the mask is 0xC0.
                picture.back() &= static_cast<uint8_t>(0xFF << (8 - width % 8));
            }
            // Position 19 skips 2 whole bytes and shifts by the remaining 3 bits.
            shiftRight(picture, static_cast<int>(p % 8), row.data() + p / 8, rowBytes - p / 8);
        }
        int64_t last = raster::lastNonZero(row.data(), rowBytes);
        if (last < 0) {
            ++feed;
            continue;
        }
        // The count runs from the paper's left edge, so trimming the right end never touches the
        // margin that holds the position.
        int64_t length = compression ? last + 1 : rowBytes;
        raster::appendRasterGraphicsFeeds(commands, feed);
        feed = 0;
        commands.push_back(0x62);
        SCBEncoding::appendLowHigh(commands, length);
        commands.insert(commands.end(), row.begin(), row.begin() + length);
    }
    raster::appendRasterGraphicsFeeds(commands, feed);
}
