/*
 * Pins the bytes that the ESC/POS builders produce, written as hex text. One table covers builders
 * that return several pieces, where the split between pieces is part of the expectation, and a
 * second covers single commands. The body of the test page has a test of its own because only
 * parts of it are compared.
 */
#include "app/escpos-printer/EscPosCommands.h"

#include <gtest/gtest.h>

using namespace escpos;
using platform::bytesFromHex;
using platform::hexString;

namespace {

// Keeps one string per piece, so a wrong split fails even when the joined bytes are right.
std::vector<std::string> hexPieces(const Pieces& pieces) {
    std::vector<std::string> out;
    for (const auto& p : pieces) {
        out.push_back(hexString(p));
    }
    return out;
}

struct PiecesCase {
    const char* name;
    Pieces pieces;
    std::vector<std::string> expected;
};

class EscPosPieces : public ::testing::TestWithParam<PiecesCase> {};

TEST_P(EscPosPieces, AreThePrinterBytes) {
    EXPECT_EQ(hexPieces(GetParam().pieces), GetParam().expected);
}

const std::string a20(20, 'a');
const std::string a19(19, 'a');
// The hex of one full text piece, 20 bytes long.
const std::string h20 = hexString(platform::Bytes(20, 'a'));
const std::string h19 = hexString(platform::Bytes(19, 'a'));

// Text of 45 letters splits into 20, 20 and 5, and even empty text ends with the line feed and the
// paper feed. Barcode types 7 and 8 send type + 41 hex and a length byte (8 gives 49, then 05),
// while types 4 and 2 send the type itself and end the data with 00. Only the low byte of a type
// counts, so 0x102 acts as 2. The QR length is low byte first and counts encoded bytes: one
// Chinese character gives 02 00.
INSTANTIATE_TEST_SUITE_P(
    Table, EscPosPieces,
    ::testing::Values(
        PiecesCase{"text45",
                   textPieces(a20 + a20 + "aaaaa"),
                   {h20, h20, "61 61 61 61 61", "0A", "1B 4A 28"}},
        PiecesCase{"emptyText", textPieces(""), {"0A", "1B 4A 28"}},
        PiecesCase{"chineseText", textPieces("恭喜"), {"B9 A7 CF B2", "0A", "1B 4A 28"}},
        // The 20th unit would be the first half of a surrogate pair: the pair moves on whole.
        PiecesCase{"surrogatePairStaysWhole",
                   textPieces(a19 + "😀b"),
                   {h19, "94 39 FC 36 62", "0A", "1B 4A 28"}},
        PiecesCase{"barcodeType8",
                   barcodePieces("12345", 8),
                   {"1D 6B 49 05 31 32 33 34 35", "0A", "1B 4A 28"}},
        PiecesCase{"barcodeType7",
                   barcodePieces("12345", 7),
                   {"1D 6B 48 05 31 32 33 34 35", "0A", "1B 4A 28"}},
        PiecesCase{"barcodeType4",
                   barcodePieces("12345", 4),
                   {"1D 6B 04 31 32 33 34 35 00", "0A", "1B 4A 28"}},
        PiecesCase{
            "barcodeTypeLowByte", barcodePieces("1", 0x102), {"1D 6B 02 31 00", "0A", "1B 4A 28"}},
        PiecesCase{
            "qrCode", qrCodePieces("abc"), {"1B 5A 00 01 08 03 00 61 62 63", "0A", "1B 4A 28"}},
        PiecesCase{
            "qrCodeChinese", qrCodePieces("恭"), {"1B 5A 00 01 08 02 00 B9 A7", "0A", "1B 4A 28"}},
        PiecesCase{"testPageGreetingEnglish",
                   testPageGreeting(false),
                   {"1B 21 10", hexString(platform::bytesOf("Congratulations!\n\n")), "1B 21 00"}},
        PiecesCase{"testPageGreetingChinese",
                   testPageGreeting(true),
                   {"1B 21 10", "B9 A7 CF B2 C4 FA A3 A1 0A 0A", "1B 21 00"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Cuts a raster command down to the 8 bytes before its dot data, so that a wide row needs no long
// expectation. The command must have at least 8 bytes.
platform::Bytes header(const platform::Bytes& command) {
    return platform::Bytes(command.begin(), command.begin() + 8);
}

struct BytesCase {
    const char* name;
    platform::Bytes bytes;
    const char* expected;
};

class EscPosBytes : public ::testing::TestWithParam<BytesCase> {};

TEST_P(EscPosBytes, AreThePrinterBytes) {
    EXPECT_EQ(hexString(GetParam().bytes), GetParam().expected);
}

// An odd last hex digit is dropped, and a pair is read up to its first bad digit: "zz" gives 00
// and "1g" gives 01. A font multiple fills both halves of its byte, so 3 gives 33, while 7 falls
// back to 00. The raster width is in bytes, low byte first: 300 is 0x012C and gives 2C 01, which a
// single-byte width would lose.
INSTANTIATE_TEST_SUITE_P(
    Table, EscPosBytes,
    ::testing::Values(BytesCase{"hexWithSpacesAndOddDigit", hexBytes("1b 40 0"), "1B 40"},
                      BytesCase{"hexBadPairs", hexBytes("zz1g"), "00 01"},
                      BytesCase{"hexEmpty", hexBytes(""), ""},
                      BytesCase{"fontSize0", fontSizeMultiple(0), "1D 21 00"},
                      BytesCase{"fontSize1", fontSizeMultiple(1), "1D 21 11"},
                      BytesCase{"fontSize3", fontSizeMultiple(3), "1D 21 33"},
                      BytesCase{"fontSize7", fontSizeMultiple(7), "1D 21 00"},
                      BytesCase{"cut", kCut, "1D 56 42 5A"},
                      BytesCase{"beep", kBeep, "1B 42 03 03"},
                      BytesCase{"drawer", kDrawerPulse, "1B 70 00 40 50"},
                      BytesCase{"selfTest", kSelfTest, "1F 11 04"},
                      BytesCase{"rasterRow", rasterRow(bytesFromHex("FF 00 81")),
                                "1D 76 30 00 03 00 01 00 FF 00 81"},
                      BytesCase{"wideRasterRowKeepsItsHighByte",
                                header(rasterRow(platform::Bytes(300))),
                                "1D 76 30 00 2C 01 01 00"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EscPosTestPage, BodyIsTheGreetingTextInGb18030ThenTheFeed) {
    auto english = testPageBody(false);
    // ASSERT, not EXPECT, because the indexing below would run past the end of a shorter list.
    ASSERT_EQ(english.size(), 4u);
    EXPECT_EQ(platform::textOf(english[0]),
              "  You have sucessfully created communications between your device and our "
              "bluetooth printer.\n\n");
    EXPECT_EQ(hexString(english[3]), "1B 4A 28");
    auto chinese = testPageBody(true);
    ASSERT_EQ(chinese.size(), 3u);
    // Two spaces and then the first Chinese character, which shows that the text is encoded as
    // GB18030 and not left as UTF-8.
    EXPECT_EQ(hexString(platform::Bytes(chinese[0].begin(), chinese[0].begin() + 4)),
              "20 20 C4 FA");
}

} // namespace
