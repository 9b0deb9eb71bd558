/*
 * Compares the PDF417 command sequences for several printer languages byte by byte, including how
 * out-of-range settings are replaced. Each encoder appends to the caller's buffer, so the tests
 * clear it between calls. Data too long for a length field must leave the buffer untouched, and
 * the raster form is checked for the height of its rows.
 */
#include "printer-extension/graphics/SCBPdf417.h"

#include <gtest/gtest.h>

using platform::Bytes;
using platform::bytesOf;
using platform::hexString;

namespace {

TEST(Pdf417Encoder, OnyxSequence) {
    Bytes out;
    SCBPdf417::appendOnyx(out, bytesOf("hello"), 2, 0, 2, 1, 9);
    EXPECT_EQ(hexString(out), "1B 1D 78 53 30 01 00 01 1B 1D 78 53 31 02 1B 1D 78 53 32 02 "
                              "1B 1D 78 53 33 08 1B 1D 78 44 05 00 68 65 6C 6C 6F 1B 1D 78 50");
    out.clear();
    SCBPdf417::appendOnyx(out, bytesOf("x"), 100, 40, 11, 9, 1);
    EXPECT_EQ(hexString(Bytes(out.begin(), out.begin() + 14)),
              "1B 1D 78 53 30 01 5A 1E 1B 1D 78 53 31 00");
}

TEST(Pdf417Encoder, EscPosSequence) {
    Bytes out;
    // Columns are sent before rows, the reverse of the argument order. Level 9 goes out as 00,
    // whereas a level in range is sent as a digit, 4 as 34 below.
    SCBPdf417::appendEscPos(out, bytesOf("ab"), 5, 3, 9, 3, 4);
    EXPECT_EQ(hexString(out),
              "1D 28 6B 03 00 30 41 03 1D 28 6B 03 00 30 42 05 1D 28 6B 03 00 30 43 03 "
              "1D 28 6B 03 00 30 44 04 1D 28 6B 04 00 30 45 30 00 1D 28 6B 05 00 30 50 30 61 62 "
              "1D 28 6B 03 00 30 51 30");
    out.clear();
    SCBPdf417::appendEscPos(out, Bytes(300, 'p'), 5, 3, 4, 3, 4);
    // The length counts three bytes besides the data: 300 + 3 = 303, 0x012F, sent as 2F 01.
    EXPECT_EQ(hexString(Bytes(out.begin() + 41, out.begin() + 49)), "1D 28 6B 2F 01 30 50 30");
    EXPECT_EQ(out[40], 0x34);
}

TEST(Pdf417Encoder, EscPosMobileSequence) {
    Bytes out;
    SCBPdf417::appendEscPosMobile(out, bytesOf("ab"), 7, 0, 3, 10, 8);
    EXPECT_EQ(hexString(out), "1D 5A 00 1D 77 08 1B 5A 01 03 05 02 00 61 62 0A");
}

TEST(Pdf417Encoder, DotImpactAppendsNothing) {
    Bytes out;
    SCBPdf417::appendOnyxDotImpact(out, bytesOf("ab"), 7, 0, 3, 10, 8);
    EXPECT_TRUE(out.empty());
}

TEST(Pdf417Encoder, DataLongerThanTheLengthFieldIsRefused) {
    Bytes huge(65536, 'p');
    Bytes out;
    SCBPdf417::appendOnyx(out, huge, 0, 0, 0, 2, 2);
    SCBPdf417::appendEscPosMobile(out, huge, 0, 0, 0, 2, 2);
    // Three bytes less are already too many here: 65533 + 3 = 65536 does not fit 16 bits.
    SCBPdf417::appendEscPos(out, Bytes(65533, 'p'), 0, 0, 0, 2, 2);
    EXPECT_TRUE(out.empty());
}

TEST(Pdf417Encoder, GraphicRowsAreAspectTimesModuleHigh) {
    Bytes out;
    SCBPdf417::appendOnyxGraphic(out, bytesOf("row height"), 0, 0, 2, 3, 3, 0);
    ASSERT_FALSE(out.empty());
    // The quiet zone (2 modules of 9 dots) is fed, then every symbol row is 9 identical rows.
    EXPECT_EQ(hexString(Bytes(out.begin(), out.begin() + 8)), "1B 2A 72 59 30 31 38 00");
    // A raster row is one command byte, a two-byte length with the low byte first, and then its
    // data.
    size_t rowLength = 3u + (out[9] | out[10] << 8);
    for (size_t r = 1; r < 9; ++r) {
        EXPECT_TRUE(std::equal(out.begin() + 8, out.begin() + 8 + static_cast<long>(rowLength),
                               out.begin() + 8 + static_cast<long>(r * rowLength)));
    }
}

} // namespace
