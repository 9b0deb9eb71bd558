/*
 * Pins the exact bytes each SCBBitmap raster form emits for small images whose output can be
 * worked out by hand. The raster helper wraps an image in an SCBBitmapConverter, runs one form and
 * returns the bytes, which the tests compare as hex. Between them the cases cover band height,
 * blank rows sent as feeds, trimming of white on the right, positions and run-length packing.
 */
#include "printer-extension/graphics/RunLength.h"
#include "printer-extension/graphics/SCBBitmap.h"
#include "printer-extension/graphics/SCBBitmapConverter.h"
#include "printer-extension/graphics/tests/TestImages.h"

#include <gtest/gtest.h>

using platform::Bytes;
using platform::bytesFromHex;
using platform::hexString;

namespace {

using Form = void (*)(Bytes&, const ARGBBitmap&, int64_t, bool);

Bytes raster(Form form, const CairoImage& image, int64_t position = 0, bool compression = true) {
    SCBBitmapConverter converter(image.get(), false, -1, true, 0);
    Bytes out;
    form(out, converter, position, compression);
    return out;
}

Bytes repeat(uint8_t byte, size_t count) {
    // Parentheses matter: braces would build a two-byte list of count and byte.
    return Bytes(count, byte);
}

Bytes join(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) {
        out.insert(out.end(), p.begin(), p.end());
    }
    return out;
}

// 384 dots wide, ink only in the last dot of each inked row.
CairoImage lastDotImage(int64_t height, int64_t firstInkedRow = 0) {
    return testimages::blackWhere(384, height, [firstInkedRow](int64_t x, int64_t y) {
        return x == 383 && y >= firstInkedRow;
    });
}

Bytes lastDotRows(size_t rows) {
    Bytes row = repeat(0, 48);
    row.back() = 0x01;
    Bytes out;
    for (size_t r = 0; r < rows; ++r) {
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

TEST(RasterOnyxPRNT, BandsOfEightRows) {
    // 20 rows split into 8 + 8 + 4.
    Bytes expected = join({bytesFromHex("1B 1D 53 01 30 00 08 00 00"), lastDotRows(8),
                           bytesFromHex("1B 1D 53 01 30 00 08 00 00"), lastDotRows(8),
                           bytesFromHex("1B 1D 53 01 30 00 04 00 00"), lastDotRows(4)});
    EXPECT_EQ(hexString(raster(SCBBitmap::appendOnyxPRNT, lastDotImage(20))), hexString(expected));
}

TEST(RasterOnyxPRNT, BlankRowsBecomeFeed) {
    // The 10 blank rows become one feed of 0A, and the band count starts at the first inked row: 8
    // + 2.
    Bytes expected = join({bytesFromHex("1B 49 0A 1B 1D 53 01 30 00 08 00 00"), lastDotRows(8),
                           bytesFromHex("1B 1D 53 01 30 00 02 00 00"), lastDotRows(2)});
    EXPECT_EQ(hexString(raster(SCBBitmap::appendOnyxPRNT, lastDotImage(20, 10))),
              hexString(expected));
    CairoImage blank = testimages::solid(384, 600, 0xFFFFFFFF);
    // A feed holds one byte, so 600 rows go out as 255 + 255 + 90.
    EXPECT_EQ(hexString(raster(SCBBitmap::appendOnyxPRNT, blank)), "1B 49 FF 1B 49 FF 1B 49 5A");
}

TEST(RasterOnyxPRNT, BlankRowClosesTheBand) {
    CairoImage image = testimages::fromRows({"11111111", "00000000", "11111111"});
    // The blank row is not sent as a zero row inside a three-row band: it ends the band and
    // becomes a feed of 1.
    EXPECT_EQ(hexString(raster(SCBBitmap::appendOnyxPRNT, image)),
              "1B 1D 53 01 01 00 01 00 00 FF 1B 49 01 1B 1D 53 01 01 00 01 00 00 FF");
}

TEST(RasterOnyxPRNT, CompressionTrimsTheRightEnd) {
    CairoImage image = testimages::blackWhere(384, 1, [](int64_t x, int64_t) { return x == 79; });
    Bytes trimmed = raster(SCBBitmap::appendOnyxPRNT, image, 0, true);
    // Dot 79 is the last bit of byte 9, so 10 bytes (0A) are enough. Without compression all 48
    // are sent after the 9-byte header.
    EXPECT_EQ(hexString(trimmed), "1B 1D 53 01 0A 00 01 00 00 00 00 00 00 00 00 00 00 00 01");
    Bytes full = raster(SCBBitmap::appendOnyxPRNT, image, 0, false);
    EXPECT_EQ(hexString(Bytes(full.begin(), full.begin() + 9)), "1B 1D 53 01 30 00 01 00 00");
    EXPECT_EQ(full.size(), 9u + 48u);
}

TEST(RasterOnyxPRNT, PositionPrecedesEveryBand) {
    CairoImage image = testimages::fromRows({"10000000", "00000000", "10000000"});
    // The position is sent again after the feed, before the second band.
    EXPECT_EQ(hexString(raster(SCBBitmap::appendOnyxPRNT, image, 16)),
              "1B 1D 41 10 00 1B 1D 53 01 01 00 01 00 00 80 1B 49 01 "
              "1B 1D 41 10 00 1B 1D 53 01 01 00 01 00 00 80");
    // 5000 is held to 1024, which is 00 04 with the low byte first.
    EXPECT_EQ(hexString(raster(SCBBitmap::appendOnyxPRNT, image, 5000)).substr(0, 14),
              "1B 1D 41 00 04");
}

TEST(RasterOnyxPRNTL, PacksABandWhenThatIsNotLonger) {
    // Six equal bytes pack to 2 bytes: 2 + 13 = 9 + 6, so the packed form is sent.
    EXPECT_EQ(hexString(raster(SCBBitmap::appendOnyxPRNTL, testimages::solid(48, 1, 0xFF000000))),
              "1B 1D 58 01 06 00 01 00 02 00 00 00 00 FB FF");
    // Five: 15 against 14, plain.
    EXPECT_EQ(hexString(raster(SCBBitmap::appendOnyxPRNTL, testimages::solid(40, 1, 0xFF000000))),
              "1B 1D 53 01 05 00 01 00 00 FF FF FF FF FF");
}

TEST(RasterRunLength, PackBitsAndMobileCodes) {
    struct Case {
        const char* in;
        const RunLengthCode* code;
        const char* out;
    };
    // In PackBits a header of 80 or more repeats the next byte, so FE 00 is three zeros. Two equal
    // bytes already make a run: 01 02 02 becomes the literal 00 01 and the run FF 02.
    for (Case c :
         {Case{"00 00 00", &kPackBits, "FE 00"}, Case{"01 02 03", &kPackBits, "02 01 02 03"},
          Case{"01 02 02", &kPackBits, "00 01 FF 02"}, Case{"07", &kPackBits, "00 07"},
          Case{"00 00 00 05", &kMobileRunLength, "C3 00 81 05"},
          Case{"01 02 02", &kMobileRunLength, "81 01 C2 02"}}) {
        Bytes in = bytesFromHex(c.in);
        EXPECT_EQ(hexString(runLengthEncode(in.data(), static_cast<int64_t>(in.size()), *c.code)),
                  c.out)
            << c.in;
    }
    Bytes long200 = repeat(0xAA, 200);
    // A PackBits run stops at 128 bytes, so 200 is 128 (81) + 72 (B9).
    EXPECT_EQ(hexString(runLengthEncode(long200.data(), 200, kPackBits)), "81 AA B9 AA");
    // Mobile runs stop at 58 here: three of FA make 174, and DA adds the last 26.
    EXPECT_EQ(hexString(runLengthEncode(long200.data(), 200, kMobileRunLength)),
              "FA AA FA AA FA AA DA AA");
}

TEST(RasterOnyxLine, TwentyFourRowBandsAndRowFeeds) {
    CairoImage image = testimages::solid(8, 30, 0xFF000000);
    // The second band has 6 inked rows and is padded with 18 zero rows, because the command has no
    // height field. Its feed is still only 6, the rows that are really in the image.
    Bytes expected = join({bytesFromHex("1B 6B 01 00"), repeat(0xFF, 24), bytesFromHex("1B 49 18"),
                           bytesFromHex("1B 6B 01 00"), repeat(0xFF, 6), repeat(0x00, 18),
                           bytesFromHex("1B 49 06")});
    EXPECT_EQ(hexString(raster(SCBBitmap::appendOnyxLine, image)), hexString(expected));
}

TEST(RasterOnyxGraphic, RowsFeedsAndPositionBits) {
    CairoImage blank = testimages::solid(8, 250, 0xFFFFFFFF);
    // Feeds are three ASCII digits and at most 100 rows each, so 250 is 100 + 100 + 050.
    EXPECT_EQ(hexString(raster(SCBBitmap::appendOnyxGraphic, blank)),
              "1B 2A 72 59 31 30 30 00 1B 2A 72 59 31 30 30 00 1B 2A 72 59 30 35 30 00");
    CairoImage black = testimages::solid(8, 1, 0xFF000000);
    // Rows have no position command, so the dots themselves are shifted: FF moved right by 3
    // spreads over 1F E0. Position 9 adds one whole zero byte and a shift of 1.
    EXPECT_EQ(hexString(raster(SCBBitmap::appendOnyxGraphic, black, 3)), "62 02 00 1F E0");
    EXPECT_EQ(hexString(raster(SCBBitmap::appendOnyxGraphic, black, 9)), "62 03 00 00 7F 80");
    // Position 1100 is past the 1024-dot row, so nothing is drawn and only the row feed remains.
    EXPECT_EQ(hexString(raster(SCBBitmap::appendOnyxGraphic, black, 1100)),
              "1B 2A 72 59 30 30 31 00");
    CairoImage dot = testimages::blackWhere(64, 1, [](int64_t x, int64_t) { return x == 0; });
    EXPECT_EQ(hexString(raster(SCBBitmap::appendOnyxGraphic, dot, 0, true)), "62 01 00 80");
    EXPECT_EQ(raster(SCBBitmap::appendOnyxGraphic, dot, 0, false).size(), 3u + 8u);
}

TEST(RasterEscPos, BandsFeedsAndPosition) {
    CairoImage image = testimages::fromRows({"00000000", "00000000", "11110000"});
    // Two blank rows are fed first, then 300 goes out as 2C 01 ahead of the one-row band.
    EXPECT_EQ(hexString(raster(SCBBitmap::appendEscPos, image, 300)),
              "1B 4A 02 1B 24 2C 01 1D 76 30 00 01 00 01 00 F0");
}

TEST(RasterEscPosPageMode, ColumnBandsWithFeeds) {
    CairoImage image =
        testimages::blackWhere(2, 30, [](int64_t x, int64_t y) { return x == 0 && y < 24; });
    // Rows 24 to 29 are blank, so the second band is only a feed, and it is a full 24 rows
    // although 6 are left. Compression drops the white second column.
    EXPECT_EQ(hexString(raster(SCBBitmap::appendEscPosPageMode, image)),
              "1B 2A 21 01 00 FF FF FF 1B 4A 18 1B 4A 18");
    EXPECT_EQ(hexString(raster(SCBBitmap::appendEscPosPageMode, image, 0, false)),
              "1B 2A 21 02 00 FF FF FF 00 00 00 1B 4A 18 1B 4A 18");
}

TEST(RasterEscPosMobile, PrintAreaRunLengthAndClosingFeed) {
    CairoImage image =
        testimages::blackWhere(32, 1, [](int64_t x, int64_t) { return x == 29 || x == 31; });
    SCBBitmapConverter converter(image.get(), false, -1, true, 0);
    Bytes out;
    SCBBitmap::appendEscPosMobile(out, converter, 0, true, false);
    // Dots 29 and 31 make the last of 4 bytes 05, packed as C3 00 81 05. The print area opens the
    // output and 0C closes it.
    EXPECT_EQ(hexString(out), "1B 4C 1B 57 00 00 00 00 20 00 01 00 1B 58 33 04 01 C3 00 81 05 "
                              "1B 58 32 01 0C");
    out.clear();
    // With the last argument true, a plain position command replaces the print area and the
    // closing 0C is left out.
    SCBBitmap::appendEscPosMobile(out, converter, 8, true, true);
    EXPECT_EQ(hexString(out), "1B 24 08 00 1B 58 33 04 01 C3 00 81 05 1B 58 32 01");
    SCBBitmapConverter empty(nullptr, false, -1, true, 0);
    out.clear();
    SCBBitmap::appendEscPosMobile(out, empty, 0, true, false);
    // Without an image not even the print area is sent.
    EXPECT_TRUE(out.empty());
}

TEST(RasterOnyxDotImpact, EightDotColumns) {
    CairoImage image =
        testimages::blackWhere(3, 9, [](int64_t x, int64_t y) { return x == 1 && y != 8; });
    // The ninth row falls in a second band that is blank, so it sends no position or columns, just
    // a feed of 8.
    EXPECT_EQ(hexString(raster(SCBBitmap::appendOnyxDotImpact, image, 20)),
              "1B 1D 41 14 00 1B 4B 02 00 00 FF 1B 4A 08 1B 4A 08");
}

} // namespace
