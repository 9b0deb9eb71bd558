/*
 * Checks each barcode builder against hand-worked values at three stages: input turned into symbol
 * values with check characters, values turned into an element string, and the element string drawn
 * at a width mode. In element strings of 0 and 1 each character is one module; in those of
 * letters, W and N are wide and narrow, upper case a bar and lower case a space. The static create
 * functions return an empty optional for data they refuse, and a drawn image then has width 0 and
 * no text image.
 */
#include "printer-extension/graphics/Code128BuilderImpl.h"
#include "printer-extension/graphics/Code39BuilderImpl.h"
#include "printer-extension/graphics/Code93BuilderImpl.h"
#include "printer-extension/graphics/ItfBuilderImpl.h"
#include "printer-extension/graphics/Jan13BuilderImpl.h"
#include "printer-extension/graphics/Jan8BuilderImpl.h"
#include "printer-extension/graphics/Nw7BuilderImpl.h"
#include "printer-extension/graphics/UpcaBuilderImpl.h"
#include "printer-extension/graphics/UpceBuilderImpl.h"

#include <gtest/gtest.h>

using platform::Bytes;
using platform::bytesFromHex;
using platform::bytesOf;
using platform::hexString;

namespace {

// Symbology, data, width mode: drawn width in dots and the HRI text (empty when none is made).
struct DrawCase {
    uint64_t symbology;
    Bytes data;
    uint64_t widthMode;
    int64_t width;
    const char* hri;
};

class SymbologyDrawing : public testing::TestWithParam<DrawCase> {};

// The text image is checked for presence alone: `hri` set to "none" means there must not be one.
TEST_P(SymbologyDrawing, DrawsTheBarsAndText) {
    const DrawCase& c = GetParam();
    auto builder = ISIBBarcodeBuilder::createBarcodeImageBuilder(c.symbology, 0);
    builder->createImage(c.data, c.widthMode);
    EXPECT_EQ(builder->width(), c.width);
    EXPECT_EQ(builder->hriImage().has_value(), std::string(c.hri) != "none");
}

// Width is modules times dots per module: at mode 0, two dots each, EAN-13 has 95 modules and 190
// dots, UPC-E 51 and 102. Mode 5 draws one dot per module, and 95 dots leave 7 for each of 13
// digits, so the bars are drawn without text. EAN-13 takes 12 or 13 digits and replaces a wrong
// check digit: 4901234567890 is shown ending in 4. A width mode of 9, an unfinished escape such as
// "{BA{" and empty Codabar data draw nothing.
INSTANTIATE_TEST_SUITE_P(
    Table, SymbologyDrawing,
    testing::Values(DrawCase{3, bytesOf("490123456789"), 0, 190, "4901234567894"},
                    DrawCase{3, bytesOf("4901234567890"), 0, 190, "4901234567894"},
                    DrawCase{3, bytesOf("49012345678"), 0, 0, "none"},
                    DrawCase{3, bytesOf("49012345678901"), 0, 0, "none"},
                    DrawCase{3, bytesOf("490123456789"), 5, 95, "none"}, // 95 / 13 < 12
                    DrawCase{3, bytesOf("490123456789"), 9, 0, "none"},
                    DrawCase{1, bytesOf("03600029145"), 0, 190, "03600029145"},
                    DrawCase{0, bytesOf("04210000526"), 0, 102, "425261"},
                    DrawCase{0, bytesOf("14210000526"), 0, 0, "none"},
                    DrawCase{6, bytesOf("{BAB"), 0, 114, "AB"},
                    DrawCase{6, bytesOf("{BA{"), 0, 0, "none"},
                    DrawCase{2, bytesOf("1234567"), 0, 134, "12345670"},
                    DrawCase{2, bytesOf("123456"), 0, 0, "none"},
                    DrawCase{5, bytesOf("12A4"), 0, 0, "none"},
                    DrawCase{4, bytesOf("abc"), 0, 0, "none"},
                    DrawCase{7, Bytes{0x80}, 0, 0, "none"}, DrawCase{8, Bytes{}, 0, 0, "none"}));

// 95 modules are two guards of 3, a centre of 5 and twelve digits of 7. The leading 4 has no bars
// of its own; it selects the sets used for the left half, which is why 9 comes right after the
// guard.
TEST(Symbology, Jan13AndUpcElementStrings) {
    auto jan = Jan13BuilderImpl::createElementString(bytesOf("4901234567894"));
    ASSERT_TRUE(jan);
    EXPECT_EQ(jan->size(), 95u);
    EXPECT_EQ(jan->substr(0, 10), "1010001011"); // guard, then 9 from set L ("0001011")
    EXPECT_FALSE(Jan13BuilderImpl::createElementString(bytesOf("490123456789X")));
    auto upca = UpcaBuilderImpl::createElementString(bytesOf("036000291452"));
    ASSERT_TRUE(upca);
    EXPECT_EQ(upca->size(), 95u);
}

// The five maker digits and five item digits shrink to six by where the zeros are. 42100 00526
// gives 42 526 1, 12500 00067 gives 125 67 3, 12340 00005 gives 1234 5 4, and 12345 00007 gives
// 12345 7. The check digit of the long number comes last.
TEST(Symbology, UpceSuppressesZeros) {
    struct Case {
        const char* upca;
        const char* upce;
    };
    for (Case c : {Case{"04210000526", "4252614"}, Case{"01250000067", "1256731"},
                   Case{"01234000005", "1234543"}, Case{"01234500007", "1234572"},
                   Case{"012345000072", "1234572"}}) {
        auto data = UpceBuilderImpl::createBarcodeData(bytesOf(c.upca));
        ASSERT_TRUE(data) << c.upca;
        EXPECT_EQ(platform::textOf(*data), c.upce);
    }
    // Refused in turn: item 3 with no zeros in the maker number, where 5 to 9 is needed; a leading
    // digit other than 0; ten digits; an item number without zeros to drop.
    for (const char* refused : {"01234500003", "11234500007", "0123450000", "01234510007"}) {
        EXPECT_FALSE(UpceBuilderImpl::createBarcodeData(bytesOf(refused))) << refused;
    }
    auto elements = UpceBuilderImpl::createElementString(bytesOf("4252614"));
    ASSERT_TRUE(elements);
    // Guard of 3, six digits of 7 and an end guard of 6. The check digit is not drawn as a digit
    // but sets the parity pattern of the six.
    EXPECT_EQ(elements->size(), 51u);
    EXPECT_EQ(elements->substr(elements->size() - 6), "010101");
}

// The value before the stop 6A is the check: start plus each value times its place, modulo 103.
// For "{BAB" that is 104 + 33 + 2 * 34 = 205, leaving 102, or 66 in hex. In set C each byte is a
// digit pair, so 0C 22 reads 1234. Function codes {1 and {4 appear in the text data as 81 and 84.
TEST(Symbology, Code128Values) {
    struct Case {
        Bytes data;
        const char* values;
        const char* hri;
    };
    for (const Case& c : {Case{bytesOf("{BAB"), "68 21 22 66 6A", "41 42"},
                          Case{bytesFromHex("7B 43 0C 22"), "69 0C 22 52 6A", "31 32 33 34"},
                          Case{bytesFromHex("7B 43 7B 31 0C"), "69 66 0C 19 6A", "81 31 32"},
                          Case{bytesFromHex("7B 41 7B 34 01"), "67 65 41 19 6A", "84 01"}}) {
        auto values = Code128BuilderImpl::createBarcodeData(c.data);
        ASSERT_TRUE(values);
        EXPECT_EQ(hexString(*values), c.values);
        EXPECT_EQ(hexString(Code128BuilderImpl::createHriData(c.data)), c.hri);
    }
    auto elements = Code128BuilderImpl::createElementString(bytesFromHex("68 21 22 66 6A"));
    ASSERT_TRUE(elements);
    // Four characters of 11 modules and a stop of 13, which starts at 44. 107 is one above the
    // stop value 106 and has no pattern.
    EXPECT_EQ(elements->size(), 57u);
    EXPECT_EQ(elements->substr(0, 11), "11010010000");
    EXPECT_EQ(elements->substr(44), "1100011101011");
    EXPECT_FALSE(Code128BuilderImpl::createElementString(Bytes{107}));
    EXPECT_TRUE(Code128BuilderImpl::createHriData(bytesOf("{A")).empty());
}

TEST(Symbology, Code93ValuesAndChecks) {
    auto values = Code93BuilderImpl::createBarcodeData(bytesOf("TEST93"));
    ASSERT_TRUE(values);
    // 47 is both start and stop. The checks weigh values from the right, modulo 47: 3 + 2 * 9 + 3
    // * 29 + 4 * 28 + 5 * 14 + 6 * 29 = 464 leaves 41, and the second, which includes 41, is 617
    // and leaves 6.
    EXPECT_EQ(hexString(*values), hexString(Bytes{47, 29, 14, 28, 29, 9, 3, 41, 6, 47}));
    auto a = Code93BuilderImpl::createBarcodeData(bytesOf("a"));
    ASSERT_TRUE(a);
    // Lower case takes two values: shift 46, then 10 for A.
    EXPECT_EQ((*a)[1], 46);
    EXPECT_EQ((*a)[2], 10);
    auto elements = Code93BuilderImpl::createElementString(Bytes{0, 47});
    ASSERT_TRUE(elements);
    EXPECT_EQ(*elements, "1000101001010111101");
}

TEST(Symbology, WideNarrowElementStrings) {
    // Start NnNn, then the pair interleaved, 0 in the bars (NNWWN) and 1 in the spaces (wnnnw),
    // then stop WnN.
    EXPECT_EQ(*ItfBuilderImpl::createElementString(bytesOf("01")), "NnNnNwNnWnWnNwWnN");
    auto nw7Upper = Nw7BuilderImpl::createElementString(bytesOf("A123A"));
    auto nw7Lower = Nw7BuilderImpl::createElementString(bytesOf("a123a"));
    ASSERT_TRUE(nw7Upper);
    EXPECT_EQ(*nw7Upper, *nw7Lower);
    EXPECT_EQ(Nw7BuilderImpl::createElementString(bytesOf("0$"))->substr(0, 16),
              "NnNnNwWnNnWwNnNn");
    auto code39 = Code39BuilderImpl::createElementString(bytesOf("ABC"));
    ASSERT_TRUE(code39);
    // The builder adds * at both ends, so three characters become five of nine elements and a gap
    // each. That is also why * inside the data is refused.
    EXPECT_EQ(code39->size(), 50u);
    EXPECT_EQ(code39->substr(0, 20), "NwNnWnWnNnWnNnNwNnWn");
    EXPECT_FALSE(Code39BuilderImpl::createElementString(bytesOf("A*B")));
}

// Mode 2 draws narrow elements 6 dots wide and wide ones 15. A digit has two wide elements out of
// five, so a pair has four wide and six narrow, 96 dots; the total is 24 + 192 + 27 = 243.
TEST(Symbology, ItfPadsOddDataAndUsesItsWidths) {
    auto builder = ISIBBarcodeBuilder::createBarcodeImageBuilder(5, 0);
    builder->createImage(bytesOf("123"), 2);
    // "0123": start 4 narrow, two pairs of 10 elements (3 wide each of bars and spaces), stop.
    int64_t expected = 4 * 6 + 2 * (4 * 15 + 6 * 6) + (15 + 6 + 6);
    EXPECT_EQ(builder->width(), expected);
}

} // namespace
