/*
 * Checks the exact bytes that SCBBarcode appends for four command variants. A table of cases runs
 * through one parameterized test, which picks the encoder by variant and compares its output as
 * hex text. Separate tests cover the largest length a one-byte count can hold and the Code 93
 * translation on its own.
 */
#include "printer-extension/graphics/SCBBarcode.h"

#include <gtest/gtest.h>

using platform::Bytes;
using platform::bytesFromHex;
using platform::hexString;

namespace {

enum class Variant { Onyx, EscPos, EscPosMobile, OnyxDotImpact };

// Both data and expected bytes are written as hex text. The height is signed so that values below
// the printable range, such as -5, can be tested.
struct Case {
    Variant variant;
    const char* data;
    uint64_t symbology;
    uint64_t width;
    int64_t height;
    bool hri;
    const char* bytes;
};

class BarcodeEncoder : public testing::TestWithParam<Case> {};

TEST_P(BarcodeEncoder, AppendsTheCommand) {
    const Case& c = GetParam();
    // The leading AA stands for commands already in the buffer; the comparison starts after it
    // because the encoders append.
    Bytes out{0xAA};
    Bytes data = bytesFromHex(c.data);
    switch (c.variant) {
    case Variant::Onyx:
        SCBBarcode::appendOnyx(out, data, c.symbology, c.width, c.height, c.hri);
        break;
    case Variant::EscPos:
        SCBBarcode::appendEscPos(out, data, c.symbology, c.width, c.height, c.hri);
        break;
    case Variant::EscPosMobile:
        SCBBarcode::appendEscPosMobile(out, data, c.symbology, c.width, c.height, c.hri);
        break;
    case Variant::OnyxDotImpact:
        SCBBarcode::appendOnyxDotImpact(out, data, c.symbology, c.width, c.height, c.hri);
        break;
    }
    EXPECT_EQ(hexString(Bytes(out.begin() + 1, out.end())), c.bytes) << c.data;
}

// In the Onyx rows the height 50 appears as 32, and 300 is capped to FF. Width 0 becomes the
// character 31, width 8 becomes 39, and 9 is out of range and gives 00. Code 128 data is
// translated too: after 7B 43 the bytes 0C 22 are the pairs 12 and 34, sent as 31 32 33 34. Data
// without a code set, or ending in a lone 7B, leaves only the terminator 1E.
INSTANTIATE_TEST_SUITE_P(
    Table, BarcodeEncoder,
    testing::Values(
        Case{Variant::Onyx, "7B 42 41 62 63", 6, 0, 50, true, "1B 62 36 32 31 32 41 62 63 1E"},
        Case{Variant::Onyx, "7B 43 0C 22", 6, 0, 50, false, "1B 62 36 31 31 32 31 32 33 34 1E"},
        Case{Variant::Onyx, "7B 41 01 25", 6, 0, 50, false, "1B 62 36 31 31 32 25 41 25 30 1E"},
        Case{Variant::Onyx, "7B 42 7B 7B 7B 31", 6, 0, 50, false, "1B 62 36 31 31 32 7B 25 31 1E"},
        Case{Variant::Onyx, "42 41 62", 6, 0, 50, false, "1E"},
        Case{Variant::Onyx, "7B 42 41 7B", 6, 0, 50, false, "1E"},
        Case{Variant::Onyx, "7B 41 7B 41", 6, 0, 50, false, "1E"},
        Case{Variant::Onyx, "7B 41", 6, 8, 300, true, "1B 62 36 32 39 FF 1E"},
        Case{Variant::Onyx, "41 0A 25 7F 80", 7, 1, 0, false,
             "1B 62 37 31 32 01 41 25 4A 25 30 25 35 80 1E"},
        Case{Variant::Onyx, "34 39 30 31", 3, 9, 10, false, "1B 62 33 31 00 0A 34 39 30 31 1E"},
        Case{Variant::Onyx, "31", 12, 2, 10, false, "1B 62 00 31 33 0A 31 1E"},
        Case{Variant::EscPos, "31 32", 1, 0, 0, false,
             "1D 48 30 1D 68 01 1D 77 02 1D 6B 41 02 31 32"},
        Case{Variant::EscPos, "31", 1, 4, 300, true, "1D 48 32 1D 68 FF 1D 77 03 1D 6B 41 01 31"},
        Case{Variant::EscPos, "31", 2, 12, -5, false, "1D 48 30 1D 68 01 1D 77 00 1D 6B 44 01 31"},
        Case{Variant::EscPos, "7B 42 41 62 63", 6, 0, 50, false,
             "1D 48 30 1D 68 32 1D 77 02 1D 6B 49 05 7B 42 41 62 63"},
        Case{Variant::EscPosMobile, "7B 41 01", 6, 0, 50, true,
             "1D 48 01 1D 68 32 1D 77 02 1D 6B 49 01 01 0A"},
        Case{Variant::EscPosMobile, "7B 42 7B 31 41", 6, 0, 50, false,
             "1D 48 00 1D 68 32 1D 77 02 1D 6B 49 02 C1 41 0A"},
        Case{Variant::EscPosMobile, "7B 42 0A", 6, 0, 50, false, "1D 48 00 1D 68 32 1D 77 02 0A"},
        Case{Variant::EscPosMobile, "31 32 33", 8, 0, 50, false,
             "1D 48 00 1D 68 32 1D 77 02 1D 6B 47 03 31 32 33 0A"},
        Case{Variant::OnyxDotImpact, "31 32 33", 8, 0, 50, true, ""}));

// A length byte cannot say 256: the command is refused whole rather than sent with a wrong length
// that would turn the rest of the data into printer commands.
TEST(BarcodeEncoderLimits, DataLongerThanTheLengthByteIsRefused) {
    // The same buffer serves both refusals, so it must still be empty after the second.
    Bytes data(256, '1');
    Bytes out;
    SCBBarcode::appendEscPos(out, data, 4, 0, 50, false);
    EXPECT_TRUE(out.empty());
    SCBBarcode::appendEscPosMobile(out, data, 4, 0, 50, false);
    EXPECT_TRUE(out.empty());
    data.pop_back();
    SCBBarcode::appendEscPos(out, data, 4, 0, 50, false);
    // 255 bytes is the longest that fits: nine bytes set text, height and width, four more start
    // the barcode, and the last of those, at index 12, is the length FF.
    EXPECT_EQ(out.size(), 9u + 4u + 255u);
    EXPECT_EQ(out[12], 0xFF);
}

// Control bytes become 25 followed by the byte plus 40 hex, so 1F gives 25 5F, while FF passes
// unchanged. Empty input gives empty output.
TEST(BarcodeEncoderLimits, Code93TranslationNeverRefuses) {
    EXPECT_TRUE(SCBBarcode::parseOnyxCode93Data({}).empty());
    EXPECT_EQ(hexString(SCBBarcode::parseOnyxCode93Data(bytesFromHex("00 1F FF"))),
              "25 40 25 5F FF");
}

} // namespace
