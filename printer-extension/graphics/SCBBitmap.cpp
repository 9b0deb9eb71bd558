/*
 * Turns a bitmap into raster bands, with blank rows sent as paper feed instead of data. Three of
 * the forms share one loop over bands of up to eight rows and differ only in their command bytes
 * and in whether the band is packed; the line form has its own loop over bands of 24 rows. Both
 * loops hold back a count of blank rows and send it just before the next band, or at the end. With
 * compression on, blank bytes at the right of a band are cut off before it is sent.
 */
#include "printer-extension/graphics/SCBBitmap.h"

#include "printer-extension/graphics/RasterFeeds.h"
#include "printer-extension/graphics/RasterRows.h"
#include "printer-extension/graphics/RunLength.h"
#include "printer-extension/graphics/SCBEncoding.h"

#include <algorithm>
#include <vector>

using platform::Bytes;

namespace {

enum class BandForm { OnyxPRNT, OnyxPRNTL, EscPos };

// The band as it is sent: header (with width and row bytes filled in) and the rows.
void appendBand(Bytes& out, BandForm form, const uint8_t* rows, int64_t widthBytes,
                int64_t rowCount) {
    int64_t rawLength = widthBytes * rowCount;
    if (form == BandForm::OnyxPRNTL) {
        Bytes packed = runLengthEncode(rows, rawLength, kPackBits);
        int64_t packedLength = static_cast<int64_t>(packed.size());
        // The packed header takes 13 bytes and the raw one 9, so whole commands are compared. For
        // 576 raw bytes, packing is used up to 572 packed bytes; beyond that the raw form below is
        // sent.
        if (packedLength + 13 <= 9 + rawLength) {
            out.insert(out.end(), {0x1B, 0x1D, 0x58, 0x01});
            SCBEncoding::appendLowHigh(out, widthBytes);
            SCBEncoding::appendLowHigh(out, rowCount);
            SCBEncoding::appendLowHigh(out, packedLength);
            out.insert(out.end(), {0x00, 0x00, 0x00});
            out.insert(out.end(), packed.begin(), packed.end());
            return;
        }
    }
    if (form == BandForm::EscPos) {
        out.insert(out.end(), {0x1D, 0x76, 0x30, 0x00});
        SCBEncoding::appendLowHigh(out, widthBytes);
        SCBEncoding::appendLowHigh(out, rowCount);
    } else {
        out.insert(out.end(), {0x1B, 0x1D, 0x53, 0x01});
        SCBEncoding::appendLowHigh(out, widthBytes);
        SCBEncoding::appendLowHigh(out, rowCount);
        out.push_back(0x00);
    }
    // The rows must lie directly behind one another, widthBytes apart, which is why callers narrow
    // the band first.
    out.insert(out.end(), rows, rows + rawLength);
}

void appendFeed(Bytes& out, BandForm form, int64_t dots) {
    if (form == BandForm::EscPos) {
        raster::appendDotFeeds(out, dots, 0x1B, 0x4A);
    } else {
        raster::appendDotFeeds(out, dots, 0x1B, 0x49);
    }
}

void appendPosition(Bytes& out, BandForm form, int64_t position) {
    if (position == 0) {
        return;
    }
    if (form == BandForm::EscPos) {
        out.insert(out.end(), {0x1B, 0x24});
    } else {
        out.insert(out.end(), {0x1B, 0x1D, 0x41});
    }
    SCBEncoding::appendLowHigh(out, position);
}

// Bands of up to eight rows that end early at a blank row; blank rows become feed.
void appendEightRowBands(Bytes& out, const ARGBBitmap& converter, int64_t position,
                         bool compression, BandForm form) {
    int64_t height = converter.height();
    int64_t stride = raster::bytesFor(raster::printedWidth(converter));
    int64_t p = std::clamp<int64_t>(position, 0, raster::kMaxWidth);
    std::vector<uint8_t> band(static_cast<size_t>(stride * 8));
    int64_t feed = 0;
    int64_t y = 0;
    while (y < height) {
        int64_t room = std::min<int64_t>(height - y, 8);
        int64_t rows = 0;
        int64_t last = -1;
        // Stops at the first blank row, leaving rows as the number of inked rows before it and
        // last as the rightmost inked byte among them.
        for (; rows < room; ++rows) {
            uint8_t* row = band.data() + rows * stride;
            int64_t inked = converter.packRow(y + rows, row, stride);
            if (inked < 0) {
                break;
            }
            last = std::max(last, inked);
        }
        // The band would start with a blank row, so that row is added to the pending feed and the
        // search goes on one row down.
        if (rows == 0) {
            ++feed;
            ++y;
            continue;
        }
        int64_t widthBytes = stride;
        // With a stride of 72 and ink up to byte 19, each row shrinks to 20 bytes. The cut is set
        // by the widest row of the band, so no ink is lost.
        if (compression && last + 1 < stride) {
            widthBytes = last + 1;
            raster::narrowRows(band.data(), rows, stride, widthBytes);
        }
        appendFeed(out, form, feed);
        appendPosition(out, form, p);
        appendBand(out, form, band.data(), widthBytes, rows);
        // The row that ended the band is known to be blank, so it is counted as feed and skipped.
        // If only row 3 of 10 is blank, the bands are rows 0 to 2 and 4 to 9, with a feed of 1
        // between them.
        bool endedAtBlank = rows < room;
        feed = endedAtBlank ? 1 : 0;
        y += endedAtBlank ? rows + 1 : rows;
    }
    // Blank rows at the bottom have no band after them to send their feed.
    appendFeed(out, form, feed);
}

} // namespace

void SCBBitmap::appendOnyxPRNT(Bytes& commands, const ARGBBitmap& converter, int64_t position,
                               bool compression) {
    appendEightRowBands(commands, converter, position, compression, BandForm::OnyxPRNT);
}

void SCBBitmap::appendOnyxPRNTL(Bytes& commands, const ARGBBitmap& converter, int64_t position,
                                bool compression) {
    appendEightRowBands(commands, converter, position, compression, BandForm::OnyxPRNTL);
}

void SCBBitmap::appendEscPos(Bytes& commands, const ARGBBitmap& converter, int64_t position,
                             bool compression) {
    appendEightRowBands(commands, converter, position, compression, BandForm::EscPos);
}

// Line bands feed and position with the same commands as the Onyx raster bands.
void SCBBitmap::appendOnyxLine(Bytes& commands, const ARGBBitmap& converter, int64_t position,
                               bool compression) {
    constexpr int64_t kBandRows = 24;
    int64_t height = converter.height();
    int64_t stride = raster::bytesFor(raster::printedWidth(converter));
    int64_t p = std::clamp<int64_t>(position, 0, raster::kMaxWidth);
    std::vector<uint8_t> band(static_cast<size_t>(stride * kBandRows));
    int64_t feed = 0;
    int64_t y = 0;
    while (y < height) {
        int64_t rows = std::min(height - y, kBandRows);
        // Only a blank first row is turned into feed; a blank row further down stays inside the
        // band as data.
        int64_t last = converter.packRow(y, band.data(), stride);
        if (last < 0) {
            ++feed;
            ++y;
            continue;
        }
        // The band has 24 rows even at the bottom of the picture, where the rows past the end are
        // asked for as row -1. They also have to replace what the previous band left in the
        // buffer.
        for (int64_t r = 1; r < kBandRows; ++r) {
            last = std::max(
                last, converter.packRow(r < rows ? y + r : -1, band.data() + r * stride, stride));
        }
        int64_t widthBytes = stride;
        if (compression && last + 1 < stride) {
            widthBytes = last + 1;
            // All 24 rows are narrowed, because all of them are sent.
            raster::narrowRows(band.data(), kBandRows, stride, widthBytes);
        }
        appendFeed(commands, BandForm::OnyxPRNT, feed);
        appendPosition(commands, BandForm::OnyxPRNT, p);
        commands.insert(commands.end(), {0x1B, 0x6B});
        SCBEncoding::appendLowHigh(commands, widthBytes);
        commands.insert(commands.end(), band.begin(), band.begin() + widthBytes * kBandRows);
        // Feeds by the picture's own rows, not by 24: a picture of 30 inked rows feeds 24 after
        // the first band and 6 after the second.
        appendFeed(commands, BandForm::OnyxPRNT, rows);
        // The feed for this band is already sent, so the count starts again with the next blank
        // row.
        feed = 0;
        y += rows;
    }
    appendFeed(commands, BandForm::OnyxPRNT, feed);
}
