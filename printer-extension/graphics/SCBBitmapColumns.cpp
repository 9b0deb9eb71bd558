/*
 * Prints a picture as vertical strips of dots rather than as raster rows. The picture is cut into
 * bands of 24 or 8 rows; columnBand turns each band into column bytes, and appendColumnBands
 * writes it as pending feed, position, column command, data and closing feed. Blank bands only add
 * to the pending feed, which goes out before the next inked band or after the last one. The two
 * public methods share this path and differ in the ColumnForm and position command they pass.
 */
#include "printer-extension/graphics/RasterFeeds.h"
#include "printer-extension/graphics/RasterRows.h"
#include "printer-extension/graphics/SCBBitmap.h"
#include "printer-extension/graphics/SCBEncoding.h"

#include <algorithm>
#include <vector>

using platform::Bytes;

namespace {

// A band of rows turned into column bytes: for each dot column, `bandRows` / 8 bytes from top to
// bottom, the top dot in the high bit. Rows past the picture are blank. Returns the last inked
// column, -1 for a blank band.
int64_t columnBand(const ARGBBitmap& converter, int64_t y, int64_t bandRows, int64_t width,
                   std::vector<uint8_t>& rows, std::vector<uint8_t>& columns) {
    int64_t stride = raster::bytesFor(width);
    int64_t bytesPerColumn = bandRows / 8;
    rows.assign(static_cast<size_t>(stride * bandRows), 0);
    // Both buffers are reused from band to band, and columns is only ever ORed into, so without
    // this reset dots of the previous band would print again.
    columns.assign(static_cast<size_t>(width * bytesPerColumn), 0);
    for (int64_t r = 0; r < bandRows; ++r) {
        converter.packRow(y + r, rows.data() + r * stride, stride);
    }
    int64_t lastInked = -1;
    for (int64_t x = 0; x < width; ++x) {
        uint8_t mask = static_cast<uint8_t>(0x80 >> (x % 8));
        for (int64_t r = 0; r < bandRows; ++r) {
            if (rows[static_cast<size_t>(r * stride + x / 8)] & mask) {
                // With 24-row bands a column takes 3 bytes: the dot at x = 10, r = 9 is read from
                // bit 0x20 of byte 1 of its row and lands in byte 10 * 3 + 1 = 31 at bit 0x40.
                columns[static_cast<size_t>(x * bytesPerColumn + r / 8)] |=
                    static_cast<uint8_t>(0x80 >> (r % 8));
                lastInked = x;
            }
        }
    }
    return lastInked;
}

// What differs between the column commands. bandRows has to be a multiple of 8, since a column is
// stored as bandRows / 8 whole bytes; commandLength tells how many bytes of command are sent.
struct ColumnForm {
    int64_t bandRows;
    int64_t widthLimit;
    int64_t positionLimit;
    uint8_t command[3];
    size_t commandLength;
};

void appendColumnBands(Bytes& out, const ARGBBitmap& converter, int64_t position, bool compression,
                       const ColumnForm& form, void (*appendPosition)(Bytes&, int64_t)) {
    int64_t height = converter.height();
    int64_t width = raster::printedWidth(converter, form.widthLimit);
    int64_t p = std::clamp<int64_t>(position, 0, form.positionLimit);
    int64_t bytesPerColumn = form.bandRows / 8;
    std::vector<uint8_t> rows;
    std::vector<uint8_t> columns;
    int64_t feed = 0;
    for (int64_t y = 0; y < height; y += form.bandRows) {
        int64_t realRows = std::min(height - y, form.bandRows);
        int64_t lastInked = columnBand(converter, y, form.bandRows, width, rows, columns);
        if (lastInked < 0) {
            feed += form.bandRows;
            continue;
        }
        // Columns are stored left to right, so blank ones at the right end drop off by sending a
        // shorter prefix: lastInked = 99 in a 384-dot picture gives 100 columns, 300 bytes in
        // 24-row bands.
        int64_t count = compression && lastInked + 1 < width ? lastInked + 1 : width;
        raster::appendDotFeeds(out, feed, 0x1B, 0x4A);
        if (p != 0) {
            appendPosition(out, p);
        }
        out.insert(out.end(), form.command, form.command + form.commandLength);
        // The length field counts columns, not bytes.
        SCBEncoding::appendLowHigh(out, count);
        out.insert(out.end(), columns.begin(), columns.begin() + count * bytesPerColumn);
        // The last band is padded with blank rows but feeds only its real ones: 100 rows in bands
        // of 24 end with a feed of 4.
        out.insert(out.end(), {0x1B, 0x4A, static_cast<uint8_t>(realRows)});
        feed = 0;
    }
    raster::appendDotFeeds(out, feed, 0x1B, 0x4A);
}

} // namespace

void SCBBitmap::appendEscPosPageMode(Bytes& commands, const ARGBBitmap& converter, int64_t position,
                                     bool compression) {
    static constexpr ColumnForm kForm{
        24, raster::kMaxWidth, raster::kMaxWidth, {0x1B, 0x2A, 0x21}, 3};
    appendColumnBands(commands, converter, position, compression, kForm, [](Bytes& out, int64_t p) {
        out.insert(out.end(), {0x1B, 0x24});
        SCBEncoding::appendLowHigh(out, p);
    });
}

void SCBBitmap::appendOnyxDotImpact(Bytes& commands, const ARGBBitmap& converter, int64_t position,
                                    bool compression) {
    // Position and width stop at 255 because the position travels in one byte with a fixed zero
    // after it. The third command byte only fills the array; a length of 2 keeps it from being
    // sent.
    static constexpr ColumnForm kForm{8, 255, 255, {0x1B, 0x4B, 0x00}, 2};
    appendColumnBands(commands, converter, position, compression, kForm, [](Bytes& out, int64_t p) {
        out.insert(out.end(), {0x1B, 0x1D, 0x41, static_cast<uint8_t>(p), 0x00});
    });
}
