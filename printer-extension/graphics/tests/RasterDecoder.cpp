/*
 * Plays the part of a printer: it reads raster commands back into black dots so that tests can
 * compare pictures instead of bytes. decode runs step until the input ends or an error is
 * recorded; each step matches one command prefix, reads its fields and paints into the Picture
 * held by the Reader. The Reader also carries the paper row y and the left position x0 from one
 * command to the next. compare then checks the finished Picture against a bitmap.
 */
#include "printer-extension/graphics/tests/RasterDecoder.h"

#include <algorithm>

namespace rasterdecoder {

bool Picture::black(int64_t x, int64_t y) const {
    if (y < 0 || y >= static_cast<int64_t>(rows.size())) {
        return false;
    }
    const auto& row = rows[static_cast<size_t>(y)];
    return x >= 0 && x < static_cast<int64_t>(row.size()) && row[static_cast<size_t>(x)] != 0;
}

// Needs x and y of zero or more. Rows grow only as far as the dots set in them, so blank paper
// leaves no trace here and is counted in paperRows instead.
void Picture::set(int64_t x, int64_t y) {
    if (static_cast<int64_t>(rows.size()) <= y) {
        rows.resize(static_cast<size_t>(y + 1));
    }
    auto& row = rows[static_cast<size_t>(y)];
    if (static_cast<int64_t>(row.size()) <= x) {
        row.resize(static_cast<size_t>(x + 1), 0);
    }
    row[static_cast<size_t>(x)] = 1;
}

int64_t Picture::width() const {
    int64_t w = 0;
    for (const auto& row : rows) {
        w = std::max<int64_t>(w, static_cast<int64_t>(row.size()));
    }
    return w;
}

namespace {

struct Reader {
    const platform::Bytes& in;
    size_t at = 0;
    Picture picture;
    int64_t y = 0;
    int64_t x0 = 0;

    bool more() const { return at < in.size() && picture.ok; }
    // The subtraction cannot wrap, because at never goes past in.size().
    bool has(size_t n) const { return in.size() - at >= n; }
    uint8_t byte() { return has(1) ? in[at++] : fail("short"); }
    // Low byte first: 2C 01 gives 300. The low byte is read in its own statement because the
    // operands of | have no fixed order.
    int64_t word() {
        int64_t lo = byte();
        return lo | int64_t{byte()} << 8;
    }
    // Moves on only when the whole prefix matches, so step can try one prefix after another at the
    // same place.
    bool match(std::initializer_list<uint8_t> prefix) {
        if (!has(prefix.size()) ||
            !std::equal(prefix.begin(), prefix.end(), in.begin() + static_cast<long>(at))) {
            return false;
        }
        at += prefix.size();
        return true;
    }
    // Keeps the first error only, then jumps to the end so that more() turns false and decoding
    // stops. The 0 it returns stands in for the byte that could not be read.
    uint8_t fail(const std::string& why) {
        if (picture.ok) {
            picture.ok = false;
            picture.error = why + " at byte " + std::to_string(at);
        }
        at = in.size();
        return 0;
    }
    // Row bytes at dot row `row`, from dot x0.
    void rowBits(int64_t row, const uint8_t* bytes, int64_t count, int64_t from = 0) {
        for (int64_t i = 0; i < count; ++i) {
            for (int b = 0; b < 8; ++b) {
                // The highest bit is the leftmost dot: 0x01 in byte 47 is dot 383. White bits are
                // skipped, so they never erase dots already set.
                if (bytes[i] & (0x80 >> b)) {
                    picture.set(from + x0 + i * 8 + b, row);
                }
            }
        }
    }
    void feed(int64_t n) {
        y += n;
        picture.paperRows = std::max(picture.paperRows, y);
    }
};

platform::Bytes unpackBits(Reader& r, int64_t packedLength) {
    platform::Bytes out;
    // The command gives the packed size, so this loop ends on bytes read, not on bytes produced.
    size_t end = r.at + static_cast<size_t>(packedLength);
    while (r.at < end && r.picture.ok) {
        uint8_t header = r.byte();
        if (header < 0x80) {
            // A header below 0x80 is followed by header + 1 literal bytes, so 02 takes three.
            for (int i = 0; i <= header; ++i) {
                out.push_back(r.byte());
            }
        } else {
            // Read as a signed byte, the header gives the repeat count: FB is -5, so the next byte
            // is written 6 times.
            int count = 1 - static_cast<int8_t>(header);
            uint8_t b = r.byte();
            out.insert(out.end(), static_cast<size_t>(count), b);
        }
    }
    return out;
}

platform::Bytes mobileUnpack(Reader& r, int64_t rawLength) {
    platform::Bytes out;
    // No packed size is sent in this form, so the loop runs until the raw size is reached. The top
    // two bits of a header choose the kind and the low six the count: C3 00 is three zeros, 81 05
    // is the single byte 05.
    while (static_cast<int64_t>(out.size()) < rawLength && r.picture.ok) {
        uint8_t header = r.byte();
        int count = header & 0x3F;
        if ((header & 0xC0) == 0xC0) {
            out.insert(out.end(), static_cast<size_t>(count), r.byte());
        } else if ((header & 0xC0) == 0x80) {
            for (int i = 0; i < count; ++i) {
                out.push_back(r.byte());
            }
        } else {
            r.fail("bad run header");
        }
    }
    return out;
}

// Paints from the current paper row but does not move the paper. Callers feed afterwards for
// commands that advance it themselves.
void band(Reader& r, const platform::Bytes& data, int64_t widthBytes, int64_t rows) {
    for (int64_t k = 0; k < rows; ++k) {
        r.rowBits(r.y + k, data.data() + k * widthBytes, widthBytes);
    }
}

platform::Bytes take(Reader& r, int64_t n) {
    // The sign is tested before the cast, which would turn a negative count into a huge one.
    if (n < 0 || !r.has(static_cast<size_t>(n))) {
        r.fail("short data");
        return {};
    }
    platform::Bytes out(r.in.begin() + static_cast<long>(r.at),
                        r.in.begin() + static_cast<long>(r.at + static_cast<size_t>(n)));
    r.at += static_cast<size_t>(n);
    return out;
}

int64_t digitsUntilNul(Reader& r) {
    int64_t n = 0;
    while (r.more()) {
        uint8_t b = r.byte();
        if (b == 0) {
            return n;
        }
        if (b < '0' || b > '9') {
            r.fail("bad digit");
        }
        // Digits are decimal text, most significant first: 30 35 30 00 gives 50.
        n = n * 10 + (b - '0');
    }
    return n;
}

void decodeOnyxGraphicFraming(Reader& r) {
    uint8_t letter = r.byte();
    // These two letters carry no number. The others are followed by digits and a NUL, and only Y
    // moves the paper.
    if (letter == 'A' || letter == 'B') {
        return;
    }
    int64_t value = digitsUntilNul(r);
    if (letter == 'Y') {
        r.feed(value);
    }
}

// Consumes one command or records a failure, so the loop in decode always gets nearer to its end.
void step(Reader& r, Form form) {
    switch (form) {
    case Form::OnyxPRNT:
    case Form::OnyxPRNTL:
    case Form::OnyxLine:
        if (r.match({0x1B, 0x49})) {
            r.feed(r.byte());
        } else if (r.match({0x1B, 0x1D, 0x41})) {
            r.x0 = r.word();
        } else if (r.match({0x1B, 0x1D, 0x53, 0x01})) {
            int64_t w = r.word(), rows = r.word();
            r.byte();
            band(r, take(r, w * rows), w, rows);
            r.feed(rows);
        } else if (r.match({0x1B, 0x1D, 0x58, 0x01})) {
            int64_t w = r.word(), rows = r.word(), packed = r.word();
            take(r, 3);
            platform::Bytes data = unpackBits(r, packed);
            // Packed length and dimensions are separate fields, so they are checked against each
            // other: FB FF must unpack to 6 x 1 bytes.
            if (static_cast<int64_t>(data.size()) != w * rows) {
                r.fail("packed size");
                return;
            }
            band(r, data, w, rows);
            r.feed(rows);
        } else if (r.match({0x1B, 0x6B})) {
            // Always 24 rows with no feed of its own; the stream moves the paper with a separate
            // 1B 49.
            int64_t w = r.word();
            band(r, take(r, w * 24), w, 24);
        } else {
            r.fail("unknown command");
        }
        break;
    case Form::OnyxGraphic:
        if (r.match({0x62})) {
            int64_t n = r.word();
            platform::Bytes row = take(r, n);
            r.rowBits(r.y, row.data(), n);
            r.feed(1);
        } else if (r.match({0x1B, 0x2A, 0x72})) {
            decodeOnyxGraphicFraming(r);
        } else {
            r.fail("unknown command");
        }
        break;
    case Form::EscPos:
        if (r.match({0x1B, 0x4A})) {
            r.feed(r.byte());
        } else if (r.match({0x1B, 0x24})) {
            r.x0 = r.word();
        } else if (r.match({0x1D, 0x76, 0x30, 0x00})) {
            int64_t w = r.word(), rows = r.word();
            band(r, take(r, w * rows), w, rows);
            r.feed(rows);
        } else {
            r.fail("unknown command");
        }
        break;
    case Form::EscPosPageMode:
    case Form::OnyxDotImpact: {
        bool page = form == Form::EscPosPageMode;
        // Data comes column by column, top dot first, with 24 dots to a column in page mode and 8
        // for dot impact. For k = 9 the dot is in the column's second byte under mask 0x40.
        int64_t bytesPerColumn = page ? 3 : 1;
        if (r.match({0x1B, 0x4A})) {
            r.feed(r.byte());
        } else if (page && r.match({0x1B, 0x24})) {
            r.x0 = r.word();
        } else if (!page && r.match({0x1B, 0x1D, 0x41})) {
            r.x0 = r.byte();
            r.byte();
        } else if (page ? r.match({0x1B, 0x2A, 0x21}) : r.match({0x1B, 0x4B})) {
            int64_t columns = r.word();
            platform::Bytes data = take(r, columns * bytesPerColumn);
            // A failed take returns no data, and the ok test keeps the loop from indexing it.
            for (int64_t x = 0; x < columns && r.picture.ok; ++x) {
                for (int64_t k = 0; k < bytesPerColumn * 8; ++k) {
                    if (data[static_cast<size_t>(x * bytesPerColumn + k / 8)] & (0x80 >> (k % 8))) {
                        r.picture.set(r.x0 + x, r.y + k);
                    }
                }
            }
        } else {
            r.fail("unknown command");
        }
        break;
    }
    case Form::EscPosMobile:
        if (r.match({0x1B, 0x4C, 0x1B, 0x57})) {
            r.x0 = r.word();
            // Only the left edge of the print area matters to the picture; the other three words
            // are skipped.
            take(r, 6);
        } else if (r.match({0x1B, 0x24})) {
            r.x0 = r.word();
        } else if (r.match({0x1B, 0x58, 0x33})) {
            // Width and height are single bytes here, and the band leaves the paper where it is
            // until 1B 58 32 feeds it.
            int64_t w = r.byte(), rows = r.byte();
            band(r, mobileUnpack(r, w * rows), w, rows);
        } else if (r.match({0x1B, 0x58, 0x34})) {
            int64_t w = r.byte(), rows = r.byte();
            band(r, take(r, w * rows), w, rows);
        } else if (r.match({0x1B, 0x58, 0x32})) {
            r.feed(r.byte());
        } else if (r.match({0x0C})) {
            r.x0 = 0;
        } else {
            r.fail("unknown command");
        }
        break;
    }
}

} // namespace

Picture decode(const platform::Bytes& commands, Form form) {
    Reader r{commands};
    while (r.more()) {
        step(r, form);
    }
    return r.picture;
}

std::string compare(const Picture& picture, const ARGBBitmap& bitmap, int64_t maxWidth,
                    int64_t offset) {
    if (!picture.ok) {
        return "decode failed: " + picture.error;
    }
    int64_t width = std::min(bitmap.width(), maxWidth);
    // Covers the larger of both pictures, so dots printed below or to the right of the bitmap also
    // count as differences.
    int64_t height = std::max<int64_t>(bitmap.height(), static_cast<int64_t>(picture.rows.size()));
    int64_t across = std::max(width + offset, picture.width());
    for (int64_t y = 0; y < height; ++y) {
        for (int64_t x = 0; x < across; ++x) {
            bool expected = x >= offset && x - offset < width && bitmap.isPixelBlack(x - offset, y);
            if (picture.black(x, y) != expected) {
                // The two colours differ at this point, so the printed one is the opposite of the
                // expected one.
                return "dot (" + std::to_string(x) + ", " + std::to_string(y) + ") printed " +
                       (expected ? "white" : "black");
            }
        }
    }
    return {};
}

} // namespace rasterdecoder
