/*
 * Pins down the tables that turn a scanner's symbology marks into type numbers and those numbers
 * into names. ISO identifiers and Opticon characters lead into the same numbering, which the name
 * lookup then reads; inputs without an entry end in -1 or "Unknown".
 */
#include "payment/AudioReaderSDK/ASCBarcodeTypes.h"
#include "payment/AudioReaderSDK/AudioSmartCardReader.h"

#include <gtest/gtest.h>

#include <string>

namespace payment::test {
namespace {

TEST(ASCBarcodeTypesTest, IsoIdentifiersMapToNormalTypes) {
    // For ]E0 the code decides as well: 4006381333931 is EAN-13, type 14, while 13 digits with a
    // leading zero, 12 digits or a null code give UPC, type 1. The first character is not checked,
    // so ?Q1 works like ]Q1, but an identifier of fewer than three characters gives -1.
    const struct {
        const char* iso;
        const char* code;
        int type;
    } cases[] = {
        {"]X4", "", 14},
        {"]E0", "4006381333931", 14},
        {"]E3", "4006381333931", 14},
        {"]E0", "0123456789012", 1},
        {"]E0", "123456789012", 1},
        {"]E4", "", 13},
        {"]E7", "", 13},
        {"]A9", "", 5},
        {"]F0", "", 2},
        {"]S0", "", 3},
        {"]S1", "", -1},
        {"]I1", "", 4},
        {"]M0", "", 23},
        {"]X0", "", 23},
        {"]X1", "", -1},
        {"]B0", "", 26},
        {"]C0", "", 7},
        {"]C1", "", 15},
        {"]C2", "", -1},
        {"]G0", "", 6},
        {"]H1", "", 8},
        {"]e0", "", 16},
        {"]d1", "", 30},
        {"]z0", "", 31},
        {"]Q1", "", 32},
        {"]L0", "", 28},
        {"]L2", "", 28},
        {"]L3", "", 29},
        {"]L1", "", -1},
        {"?Q1", "", 32},
        {"]Q", "", -1},
        {"]", "", -1},
        {nullptr, "", -1},
        {"]E0", nullptr, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PREFIX_isoBarType2Normal(c.iso, c.code), c.type)
            << (c.iso ? c.iso : "null") << " " << (c.code ? c.code : "null");
    }
}

TEST(ASCBarcodeTypesTest, OpticonCodeCharactersMapToExtendedTypes) {
    // Character and type are paired by position: T is at index 18, and types[18] is 7. Inserting
    // in one list alone shifts the pairs after it, which the size assertion catches.
    const std::string characters = "ABCDFGHIJKLMNOPQRSTUVWYZabcdfglmnorstuvy";
    const int types[] = {13, 14, 1,  41, 39, 40, 42, 43, 46, 47, 44, 45, 4,  3,
                         54, 53, 2,  50, 7,  6,  5,  48, 49, 23, 27, 8,  55, 26,
                         51, 52, 58, 56, 57, 31, 28, 29, 30, 32, 33, 16};
    ASSERT_EQ(characters.size(), std::size(types));
    for (size_t i = 0; i < characters.size(); ++i) {
        EXPECT_EQ(PREFIX_opticonBarType2Extended(characters[i]), types[i]) << characters[i];
    }
    // E and X are the capitals that the list above leaves out.
    for (char other : std::string("EXehiz0] \x7f")) {
        EXPECT_EQ(PREFIX_opticonBarType2Extended(other), -1) << other;
    }
}

TEST(ASCBarcodeTypesTest, TypesHaveTheirPrintableNames) {
    const struct {
        int type;
        int extended;
        // The extended flag changes the name of type 1 here, from UPC to UPC-A, but not that of
        // type 14.
        std::string name;
    } cases[] = {
        {1, 0, "UPC"},       {1, 1, "UPC-A"},     {0, 0, "Unknown"},       {-1, 0, "Unknown"},
        {14, 0, "EAN 13"},   {14, 1, "EAN 13"},   {25, 0, "RM4SCC / KIX"}, {33, 0, "Maxi Code"},
        {34, 0, "Reserved"}, {38, 0, "Reserved"}, {39, 0, "UPC-A+2"},      {58, 0, "CC-C"},
        {59, 0, "Unknown"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PREFIX_barcodeType2Text(c.type, c.extended), c.name) << c.type;
    }
    // The public call takes no extended flag and gives the short name, UPC rather than UPC-A.
    EXPECT_EQ(AudioSmartCardReader::barcodeType2Text(1), "UPC");
    EXPECT_EQ(AudioSmartCardReader::barcodeType2Text(34), "Reserved");
    EXPECT_EQ(AudioSmartCardReader::barcodeType2Text(59), "Unknown");
}

} // namespace
} // namespace payment::test
