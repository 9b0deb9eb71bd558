/*
 * Compares the bytes SCBQrCode emits for a QR symbol in each printer dialect with fixed hex, and
 * checks which inputs make it emit nothing. The qr helper sends a variant to its append function
 * and returns a fresh buffer, which the tests compare whole or slice at fixed offsets. The graphic
 * tests call appendOnyxGraphic directly, because it also takes a position.
 */
#include "printer-extension/graphics/SCBQrCode.h"
#include "printer-extension/graphics/SymbolImage.h"

#include <gtest/gtest.h>

using platform::Bytes;
using platform::bytesOf;
using platform::hexString;

namespace {

enum class Variant { Onyx, EscPos, EscPosMobile, OnyxDotImpact };

Bytes qr(Variant variant, const Bytes& data, uint64_t model, uint64_t level, int64_t cell) {
    Bytes out;
    switch (variant) {
    case Variant::Onyx:
        SCBQrCode::appendOnyx(out, data, model, level, cell);
        break;
    case Variant::EscPos:
        SCBQrCode::appendEscPos(out, data, model, level, cell);
        break;
    case Variant::EscPosMobile:
        SCBQrCode::appendEscPosMobile(out, data, model, level, cell);
        break;
    case Variant::OnyxDotImpact:
        SCBQrCode::appendOnyxDotImpact(out, data, model, level, cell);
        break;
    }
    return out;
}

struct Case {
    Variant variant;
    uint64_t model, level;
    int64_t cell;
    const char* bytes;
};

class QrCodeEncoder : public testing::TestWithParam<Case> {};

TEST_P(QrCodeEncoder, AbcInEachVariant) {
    const Case& c = GetParam();
    EXPECT_EQ(hexString(qr(c.variant, bytesOf("abc"), c.model, c.level, c.cell)), c.bytes);
}

// Cases with settings out of range pin the fallbacks: for Onyx, model 5 and level 7 both go out as
// 00 and cell 1 becomes 02, while EscPos turns cell 100 into 08. OnyxDotImpact must add no bytes.
INSTANTIATE_TEST_SUITE_P(
    Table, QrCodeEncoder,
    testing::Values(
        Case{Variant::Onyx, 1, 1, 4,
             "1B 1D 79 53 30 02 1B 1D 79 53 31 01 1B 1D 79 53 32 04 1B 1D 79 44 31 00 03 00 61 62 "
             "63 "
             "1B 1D 79 50"},
        Case{Variant::EscPos, 1, 1, 4,
             "1D 28 6B 04 00 31 41 32 00 1D 28 6B 03 00 31 45 31 1D 28 6B 03 00 31 43 04 "
             "1D 28 6B 06 00 31 50 30 61 62 63 1D 28 6B 03 00 31 51 30"},
        Case{Variant::EscPosMobile, 1, 1, 4, "1D 5A 02 1B 5A 00 4D 04 03 00 61 62 63 0A"},
        Case{Variant::Onyx, 5, 7, 1,
             "1B 1D 79 53 30 00 1B 1D 79 53 31 00 1B 1D 79 53 32 02 1B 1D 79 44 31 00 03 00 61 62 "
             "63 "
             "1B 1D 79 50"},
        Case{Variant::EscPos, 5, 3, 100,
             "1D 28 6B 04 00 31 41 00 00 1D 28 6B 03 00 31 45 33 1D 28 6B 03 00 31 43 08 "
             "1D 28 6B 06 00 31 50 30 61 62 63 1D 28 6B 03 00 31 51 30"},
        Case{Variant::EscPosMobile, 0, 3, -3, "1D 5A 02 1B 5A 00 48 02 03 00 61 62 63 0A"},
        Case{Variant::OnyxDotImpact, 1, 1, 4, ""}));

TEST(QrCodeEncoderLengths, LengthFieldsAndTheirLimits) {
    Bytes data(300, 'q');
    Bytes onyx = qr(Variant::Onyx, data, 1, 1, 4);
    // Three 6-byte settings commands and a 6-byte data prefix come first, so the length sits at
    // offset 24, low byte first: 300 is 0x012C.
    EXPECT_EQ(hexString(Bytes(onyx.begin() + 24, onyx.begin() + 26)), "2C 01");
    Bytes escPos = qr(Variant::EscPos, data, 1, 1, 4);
    // EscPos counts the bytes 31 50 30 along with the data, so 300 is sent as 303, or 2F 01.
    EXPECT_EQ(hexString(Bytes(escPos.begin() + 28, escPos.begin() + 30)), "2F 01");
    EXPECT_EQ(hexString(qr(Variant::EscPos, {}, 1, 1, 4)).substr(75, 14), "1D 28 6B 03 00");

    // Data the 16-bit length cannot hold is refused whole.
    Bytes huge(65536, 'q');
    EXPECT_TRUE(qr(Variant::Onyx, huge, 1, 1, 4).empty());
    EXPECT_TRUE(qr(Variant::EscPosMobile, huge, 1, 1, 4).empty());
    // Those three extra bytes lower the limit: 65533 + 3 no longer fits 16 bits, 65532 + 3 = 65535
    // does.
    Bytes escPosLimit(65533, 'q');
    EXPECT_TRUE(qr(Variant::EscPos, escPosLimit, 1, 1, 4).empty());
    escPosLimit.pop_back();
    EXPECT_EQ(qr(Variant::EscPos, escPosLimit, 1, 1, 4).size(), 9u + 8u + 8u + 8u + 65532u + 8u);
}

TEST(QrCodeEncoderGraphic, DrawsModulesOfCellDots) {
    Bytes out;
    SCBQrCode::appendOnyxGraphic(out, bytesOf("abc"), 1, 1, 2, 0);
    // Version 1: 21 modules plus a 4-module quiet zone each side, 2 dots a module.
    ASSERT_FALSE(out.empty());
    // The blank top quiet zone goes out as a feed: 4 modules of 2 dots is 8 rows, spelled in
    // digits as 30 30 38.
    EXPECT_EQ(hexString(Bytes(out.begin(), out.begin() + 8)), "1B 2A 72 59 30 30 38 00");
    EXPECT_EQ(out[8], 0x62);
    Bytes tooLong;
    SCBQrCode::appendOnyxGraphic(tooLong, Bytes(5000, 'z'), 1, 0, 2, 0);
    EXPECT_TRUE(tooLong.empty());
}

// A symbol that the 1024-dot row would cut is not printed at all: a cut code does not scan.
TEST(QrCodeEncoderGraphic, SymbolPastTheRowIsRefused) {
    Bytes data(300, 'w');
    // Same data and level as the calls below, so this width gives the last position that still
    // fits.
    std::optional<ModuleGrid> grid = qrCodeModules(data, 0);
    ASSERT_TRUE(grid);
    int64_t lastFit = 1024 - grid->width * 8;
    ASSERT_GT(lastFit, 0);
    Bytes fits;
    SCBQrCode::appendOnyxGraphic(fits, data, 1, 0, 8, lastFit);
    EXPECT_FALSE(fits.empty());
    Bytes cut;
    SCBQrCode::appendOnyxGraphic(cut, data, 1, 0, 8, lastFit + 1);
    EXPECT_TRUE(cut.empty());
}

} // namespace
