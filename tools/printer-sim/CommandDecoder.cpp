/*
 * Cuts one printer command off the front of a byte buffer and reports its kind, length, value and
 * any raster rows. decodeCommand chooses by the first byte, and the escape helpers by the second
 * and third, until a helper that knows the layout fills the Command. Nothing is remembered between
 * calls: on Incomplete the caller keeps its bytes and tries again from the same start with more,
 * and it also passes in whether raster graphics mode is on. After Complete, length tells how many
 * bytes to drop.
 */
#include "tools/printer-sim/CommandDecoder.h"

#include <algorithm>
#include <cstring>

namespace printersim {

namespace {

size_t word(const uint8_t* p) {
    // Low byte first: 40 01 is 320. The caller has to make sure that both bytes have arrived.
    return size_t(p[0]) | size_t(p[1]) << 8;
}

Decode fixed(size_t need, size_t length, Command& c, Command::Kind kind, int value = 0) {
    // The command is left untouched until all its bytes are there; need may include a payload
    // length read from the bytes.
    if (length < need) {
        return Decode::Incomplete;
    }
    c.kind = kind;
    c.length = need;
    c.value = value;
    return Decode::Complete;
}

Decode raster(const uint8_t* b, size_t length, size_t header, size_t bytesPerRow, size_t rowCount,
              Command& c) {
    // A GS v band with an 8-byte header, 48 bytes per row and 100 rows takes 8 + 4800 = 4808
    // bytes.
    size_t total = header + bytesPerRow * rowCount;
    if (length < total) {
        return Decode::Incomplete;
    }
    c.kind = Command::RasterRows;
    c.length = total;
    c.bytesPerRow = int(bytesPerRow);
    c.rows.assign(b + header, b + total);
    return Decode::Complete;
}

// Dot columns, `bytesPerColumn` bytes each with the top dot in the high bit, turned into rows.
Decode columns(const uint8_t* b, size_t length, size_t header, size_t bytesPerColumn, Command& c) {
    // The column count sits in the last two header bytes, so callers check that the whole header
    // has arrived before coming here.
    size_t count = word(b + header - 2);
    size_t total = header + count * bytesPerColumn;
    if (length < total) {
        return Decode::Incomplete;
    }
    // Row bytes are rounded up: 10 columns need 2 bytes per row, and 3 bytes per column give 24
    // rows.
    size_t rowBytes = (count + 7) / 8;
    size_t rowCount = bytesPerColumn * 8;
    c.kind = Command::RasterRows;
    c.length = total;
    c.bytesPerRow = int(rowBytes);
    c.rows.assign(rowBytes * rowCount, 0);
    c.advances = false;
    for (size_t x = 0; x < count; ++x) {
        for (size_t y = 0; y < rowCount; ++y) {
            // With 3-byte columns, the dot at x 9, y 10 is read from the second byte of its column
            // under mask 20 and set in byte 1 of row 10 under mask 40.
            if (b[header + x * bytesPerColumn + y / 8] & (0x80 >> (y % 8))) {
                c.rows[y * rowBytes + x / 8] |= uint8_t(0x80 >> (x % 8));
            }
        }
    }
    return Decode::Complete;
}

// ESC GS X 1 wL wH rL rH lL lH 0 0 0: a band packed as signed run headers (n >= 0: n + 1
// literal bytes; -127..-1: the next byte 1 - n times).
Decode packedBand(const uint8_t* b, size_t length, Command& c) {
    if (length < 13) {
        return Decode::Incomplete;
    }
    size_t total = 13 + word(b + 8);
    if (length < total) {
        return Decode::Incomplete;
    }
    // The unpacked size is bytes per row times rows; the word at offset 8 gives the packed size,
    // which sets the command's length.
    size_t decoded = word(b + 4) * word(b + 6);
    std::vector<uint8_t> out;
    for (size_t i = 13; i < total && out.size() < decoded;) {
        auto header = int8_t(b[i]);
        if (header >= 0) {
            // A literal run is cut at the end of the packed data, so it can't take in bytes of the
            // following command.
            size_t n = std::min(size_t(header) + 1, total - i - 1);
            out.insert(out.end(), b + i + 1, b + i + 1 + n);
            i += 1 + n;
        } else {
            if (i + 1 < total && header != -128) {
                // FE 55 has the header -2 and gives 1 + 2 = 3 bytes of 55.
                out.insert(out.end(), size_t(1 - header), b[i + 1]);
            }
            i += 2;
        }
    }
    // Fits the result to the announced size: surplus from the last run is cut and missing bytes
    // become blank dots.
    out.resize(decoded);
    c.kind = Command::RasterRows;
    c.length = total;
    c.bytesPerRow = int(word(b + 4));
    c.rows = std::move(out);
    return Decode::Complete;
}

// ESC * r Y n NUL (decimal n) feeds n dots; other ESC * r settings end at their NUL.
Decode rasterSetting(const uint8_t* b, size_t length, Command& c) {
    // These two settings have no number and no NUL, so they end after four bytes. Searching for a
    // NUL would swallow the raster rows that follow.
    if (b[3] == 0x41) {
        return fixed(4, length, c, Command::RasterGraphicsStart);
    }
    if (b[3] == 0x42) {
        return fixed(4, length, c, Command::CheckedBlockMark);
    }
    for (size_t i = 4; i < length; ++i) {
        if (b[i] == 0) {
            int dots = 0;
            for (size_t d = 4; d < i && b[d] >= '0' && b[d] <= '9'; ++d) {
                dots = dots * 10 + (b[d] - '0');
            }
            // ESC * r Y "24" NUL is 7 bytes long and has the value 24.
            return b[3] == 0x59 ? fixed(i + 1, length, c, Command::Feed, dots)
                                : fixed(i + 1, length, c, Command::Other);
        }
    }
    return Decode::Incomplete;
}

// ESC * followed by a raster setting, a column image (m 0 or 1: 8 dots, 32 or 33: 24 dots) or
// another setting that ends at a NUL.
Decode escStar(const uint8_t* b, size_t length, Command& c) {
    if (length < 4) {
        return Decode::Incomplete;
    }
    if (b[2] == 0x72) {
        return rasterSetting(b, length, c);
    }
    if (length >= 5 && (b[2] == 0x00 || b[2] == 0x01)) {
        return columns(b, length, 5, 1, c);
    }
    if (length >= 5 && (b[2] == 0x20 || b[2] == 0x21)) {
        return columns(b, length, 5, 3, c);
    }
    for (size_t i = 2; i < length; ++i) {
        if (b[i] == 0) {
            return fixed(i + 1, length, c, Command::Other);
        }
    }
    return Decode::Incomplete;
}

// ESC # ... LF NUL
Decode query(const uint8_t* b, size_t length, Command& c) {
    for (size_t i = 2; i + 1 < length; ++i) {
        if (b[i] == 0x0A && b[i + 1] == 0x00) {
            c.length = i + 2;
            c.kind = b[2] == 0x2C ? Command::DipSwitchQuery : Command::FirmwareQuery;
            // ESC # , 1 LF NUL gives the value 1. When LF directly follows the comma, b[3] is the
            // LF itself and not a channel digit, so the value stays 0.
            c.value = b[2] == 0x2C && i > 3 ? b[3] - '0' : 0;
            return Decode::Complete;
        }
    }
    return Decode::Incomplete;
}

// The run-length units of a compressed mobile band until `decoded` bytes came out.
Decode runLength(const uint8_t* b, size_t length, size_t decoded, Command& c) {
    // The units start after the five header bytes. No packed length is sent, so the end of the
    // command is known just when enough bytes have been unpacked; until then each call starts over
    // from the first unit.
    size_t i = 5;
    std::vector<uint8_t> out;
    while (out.size() < decoded) {
        if (i >= length) {
            return Decode::Incomplete;
        }
        uint8_t control = b[i];
        // The low six bits are the count and both top bits set mean a repeat: C5 repeats the next
        // byte five times, 05 copies the five bytes after it.
        size_t n = control & 0x3F;
        if ((control & 0xC0) == 0xC0) {
            if (i + 1 >= length) {
                return Decode::Incomplete;
            }
            out.insert(out.end(), n, b[i + 1]);
            i += 2;
        } else {
            if (i + 1 + n > length) {
                return Decode::Incomplete;
            }
            out.insert(out.end(), b + i + 1, b + i + 1 + n);
            i += 1 + n;
        }
    }
    // The last unit may overshoot the band; its surplus is cut, though its bytes still count in
    // the length.
    out.resize(decoded);
    c.kind = Command::RasterRows;
    c.length = i;
    c.bytesPerRow = b[3];
    c.rows = std::move(out);
    return Decode::Complete;
}

Decode escGs(const uint8_t* b, size_t length, bool portable, Command& c) {
    if (length < 3) {
        // A portable printer's query has no third byte, so it must complete at two bytes or the
        // sender would wait in vain for the answer.
        return portable && length == 2 ? fixed(2, length, c, Command::FirmwareQuery)
                                       : Decode::Incomplete;
    }
    switch (b[2]) {
    case 0x03:
        return length < 4 ? Decode::Incomplete : fixed(6, length, c, Command::JobControl, b[3]);
    case 0x53:
        return length < 9 ? Decode::Incomplete : raster(b, length, 9, word(b + 4), word(b + 6), c);
    case 0x42:
        // An ASCII 1, 2 or 3 here selects the barcode reader and ends the command. Other values
        // name a peripheral and are followed by a length: 04 00 makes 6 + 4 = 10 bytes.
        if (length >= 4 && b[3] >= 0x31 && b[3] <= 0x33) {
            return fixed(4, length, c, Command::BarcodeReader, b[3] - 0x30);
        }
        return length < 6 ? Decode::Incomplete
                          : fixed(6 + word(b + 4), length, c, Command::PassThrough, b[3]);
    case 0x58:
        return portable ? fixed(2, length, c, Command::FirmwareQuery) : packedBand(b, length, c);
    case 0x41:
        return length < 5 ? Decode::Incomplete
                          : fixed(5, length, c, Command::Position, int(word(b + 3)));
    default:
        // On a portable printer two bytes are taken, which leaves the third as the start of the
        // next command.
        return portable ? fixed(2, length, c, Command::FirmwareQuery)
                        : fixed(3, length, c, Command::Other);
    }
}

Decode escape(const uint8_t* b, size_t length, bool portable, Command& c) {
    if (length < 2) {
        return Decode::Incomplete;
    }
    switch (b[1]) {
    case 0x1D:
        return escGs(b, length, portable, c);
    case 0x1E:
        if (length >= 4 && b[2] == 0x42 && b[3] == 0x41) {
            return fixed(4, length, c, Command::DisplayQuery);
        }
        // With fewer than four bytes this stays Incomplete, so the start of a display query is not
        // mistaken for a counter clear.
        return fixed(4, length, c, Command::ClearEtb);
    case 0x06:
        return fixed(3, length, c, Command::OnyxStatusRequest);
    case 0x2A:
        return escStar(b, length, c);
    case 0x4B:
        return length < 4 ? Decode::Incomplete : columns(b, length, 4, 1, c);
    case 0x57:
        // The page-mode print area: its left edge is where the picture starts.
        return length < 4 ? Decode::Incomplete
                          : fixed(10, length, c, Command::Position, int(word(b + 2)));
    case 0x6B:
        if (length < 4) {
            return Decode::Incomplete;
        }
        if (raster(b, length, 4, word(b + 2), 24, c) == Decode::Incomplete) {
            return Decode::Incomplete;
        }
        // Cleared after raster() succeeds, because the reset in decodeCommand leaves advances
        // true.
        c.advances = false;
        return Decode::Complete;
    case 0x23:
        return length < 3 ? Decode::Incomplete : query(b, length, c);
    case 0x49:
    case 0x4A:
        return length < 3 ? Decode::Incomplete : fixed(3, length, c, Command::Feed, b[2]);
    case 0x24:
        return length < 4 ? Decode::Incomplete
                          : fixed(4, length, c, Command::Position, int(word(b + 2)));
    case 0x1C:
        return length < 4 ? Decode::Incomplete : fixed(6, length, c, Command::PortableBlock, b[3]);
    case 0x76:
        // The value 76h tells this status request from DLE EOT, which puts its own argument there.
        return portable ? fixed(2, length, c, Command::PortableStatus, 0x76)
                        : fixed(2, length, c, Command::Other);
    case 0x58:
        if (length < 4) {
            return Decode::Incomplete;
        }
        // This form has no size bytes, so it is handled before the check for a fifth byte.
        if (b[2] == 0x32) {
            return fixed(4, length, c, Command::Other);
        }
        if (length < 5) {
            return Decode::Incomplete;
        }
        if (b[2] == 0x33) {
            return runLength(b, length, size_t(b[3]) * b[4], c);
        }
        return raster(b, length, 5, b[3], b[4], c);
    default:
        // Unknown ESC commands are taken as two bytes; bytes after them are decoded as commands of
        // their own.
        return fixed(2, length, c, Command::Other);
    }
}

Decode groupSeparator(const uint8_t* b, size_t length, Command& c) {
    if (length < 2) {
        return Decode::Incomplete;
    }
    if (b[1] == 0x76) {
        return length < 8 ? Decode::Incomplete : raster(b, length, 8, word(b + 4), word(b + 6), c);
    }
    if (b[1] == 0x49) {
        return fixed(3, length, c, Command::FirmwareQuery);
    }
    return fixed(3, length, c, Command::Other);
}

} // namespace

Decode decodeCommand(const uint8_t* b, size_t length, bool portable, Command& c,
                     bool rasterGraphics) {
    // Callers may reuse one Command, so rows and flags of the previous one are wiped first.
    c = Command();
    if (length == 0) {
        return Decode::Incomplete;
    }
    // Tested before the switch, since "b" is plain text outside raster graphics mode. In that mode
    // 62 48 00 starts one row of 72 bytes, 75 bytes in all.
    if (rasterGraphics && b[0] == 0x62) {
        return length < 3 ? Decode::Incomplete : raster(b, length, 3, word(b + 1), 1, c);
    }
    switch (b[0]) {
    case 0x00:
        return fixed(1, length, c, Command::StatusPrompt);
    case 0x17:
        return fixed(1, length, c, Command::Etb);
    case 0x10:
        return length < 3 ? Decode::Incomplete : fixed(3, length, c, Command::PortableStatus, b[2]);
    case 0x1B:
        return escape(b, length, portable, c);
    case 0x1D:
        return groupSeparator(b, length, c);
    default:
        // Text and unknown bytes go one at a time, so the decoder moves on instead of waiting.
        return fixed(1, length, c, Command::Other);
    }
}

} // namespace printersim
