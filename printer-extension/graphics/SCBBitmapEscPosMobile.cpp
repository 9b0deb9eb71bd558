/*
 * Sends a picture in bands of up to 24 rows, each run-length encoded unless that would make it
 * longer than the raw bytes. In page mode the bands go straight into the page the caller has open;
 * otherwise the method opens a print area of its own before the first band and closes it after the
 * last.
 */
#include "printer-extension/graphics/RasterRows.h"
#include "printer-extension/graphics/RunLength.h"
#include "printer-extension/graphics/SCBBitmap.h"
#include "printer-extension/graphics/SCBEncoding.h"

#include <algorithm>
#include <vector>

using platform::Bytes;

// The compression flag has no effect here, as each band picks the shorter form by itself.
void SCBBitmap::appendEscPosMobile(Bytes& commands, const ARGBBitmap& converter, int64_t position,
                                   bool /*compression*/, bool pageMode) {
    constexpr int64_t kBandRows = 24;
    int64_t height = converter.height();
    int64_t stride = raster::bytesFor(raster::printedWidth(converter));
    int64_t p = std::clamp<int64_t>(position, 0, raster::kMaxWidth);
    if (height < 1) {
        return; // no picture (an image that could not be drawn): no print area either
    }
    if (!pageMode) {
        // Outside page mode the print area carries the position.
        commands.insert(commands.end(), {0x1B, 0x4C, 0x1B, 0x57});
        SCBEncoding::appendLowHigh(commands, p);
        commands.insert(commands.end(), {0x00, 0x00});
        // The area is as wide as the whole bytes sent, not the picture's exact dots: a stride of
        // 13 gives 104.
        SCBEncoding::appendLowHigh(commands, 8 * stride);
        SCBEncoding::appendLowHigh(commands, height);
        // The area already starts at the position, so a position command per band would shift the
        // picture twice.
        p = 0;
    }
    std::vector<uint8_t> band(static_cast<size_t>(stride * kBandRows));
    for (int64_t y = 0; y < height; y += kBandRows) {
        int64_t rows = std::min(height - y, kBandRows);
        for (int64_t r = 0; r < rows; ++r) {
            converter.packRow(y + r, band.data() + r * stride, stride);
        }
        // A short last band leaves rows of the previous band in the buffer; this length keeps them
        // out of both the encoder and the raw copy.
        int64_t rawLength = rows * stride;
        Bytes encoded = runLengthEncode(band.data(), rawLength, kMobileRunLength);
        if (p != 0) {
            commands.insert(commands.end(), {0x1B, 0x24});
            SCBEncoding::appendLowHigh(commands, p);
        }
        // A tie goes to the encoded form. The mode byte sent next, 0x33 or 0x34, must match the
        // data that follows it.
        bool useEncoded = static_cast<int64_t>(encoded.size()) <= rawLength;
        commands.insert(commands.end(), {0x1B, 0x58, static_cast<uint8_t>(useEncoded ? 0x33 : 0x34),
                                         static_cast<uint8_t>(stride), static_cast<uint8_t>(rows)});
        if (useEncoded) {
            commands.insert(commands.end(), encoded.begin(), encoded.end());
        } else {
            commands.insert(commands.end(), band.begin(), band.begin() + rawLength);
        }
        commands.insert(commands.end(), {0x1B, 0x58, 0x32, static_cast<uint8_t>(rows)});
    }
    // The form feed prints the page opened above; in page mode that is left to the caller.
    if (!pageMode) {
        commands.push_back(0x0C);
    }
}
