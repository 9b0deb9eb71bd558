/*
 * Draws barcodes and QR codes as raster commands and reads them back with an independent decoder,
 * so that bars, check digits and escapes are judged by what a scanner would see. The parameterised
 * tests build a command buffer, pass it to symbolreader and compare the single symbol found with
 * the expected data. The remaining tests look at the command bytes themselves: row lengths, feeds,
 * blank rows and clipping. The append functions add to the buffer they are given, so a test clears
 * it before reusing it.
 */
#include "printer-extension/graphics/tests/SymbolReader.h"

#include "printer-extension/graphics/SCBBarcode.h"
#include "printer-extension/graphics/SCBQrCode.h"

#include <gtest/gtest.h>

using platform::Bytes;
using platform::bytesOf;

namespace {

// Any count other than one becomes a message in place of the text, so the failed comparison shows
// how many symbols were found.
std::string onlyText(const std::vector<ZXing::Result>& results) {
    if (results.size() != 1) {
        return "found " + std::to_string(results.size()) + " symbols";
    }
    return results[0].text();
}

// `text` is what the reader returns, which can differ from `data` by a check digit, a padding zero
// or removed escapes.
struct BarcodeCase {
    uint64_t symbology;
    Bytes data;
    uint64_t widthMode;
    ZXing::BarcodeFormat format;
    const char* text;
};

class BarcodeDecodeBack : public testing::TestWithParam<BarcodeCase> {};

TEST_P(BarcodeDecodeBack, DrawnBarsReadAsTheData) {
    const BarcodeCase& c = GetParam();
    // 37 is not a multiple of 8, so the bars start inside a byte and the bit shifting is covered
    // as well as the aligned case.
    for (int64_t position : {0, 37}) {
        Bytes commands;
        SCBBarcode::appendOnyxGraphic(commands, c.data, c.symbology, c.widthMode, 60, true,
                                      position);
        EXPECT_EQ(onlyText(symbolreader::readOnyxGraphic(commands, c.format)), c.text)
            << "position " << position;
    }
}

// Some texts differ from their data. UPC-E 04210000526 shrinks to 425261 between its leading 0 and
// check digit 4. ITF needs digit pairs, so 1234567 gains a leading zero. In Code 128, {B and {C
// select a code set and {2 adds a function code that is not in the text. The hex case reads {C 12
// 34 56, {B A, then {S, which shifts one character (the line feed) to the other set before b.
INSTANTIATE_TEST_SUITE_P(
    Symbologies, BarcodeDecodeBack,
    testing::Values(
        BarcodeCase{0, bytesOf("04210000526"), 1, ZXing::BarcodeFormat::UPCE, "04252614"},
        BarcodeCase{1, bytesOf("03600029145"), 1, ZXing::BarcodeFormat::UPCA, "036000291452"},
        BarcodeCase{2, bytesOf("1234567"), 1, ZXing::BarcodeFormat::EAN8, "12345670"},
        BarcodeCase{3, bytesOf("490123456789"), 0, ZXing::BarcodeFormat::EAN13, "4901234567894"},
        BarcodeCase{4, bytesOf("CODE-39 $/+%"), 0, ZXing::BarcodeFormat::Code39, "CODE-39 $/+%"},
        BarcodeCase{5, bytesOf("1234567"), 1, ZXing::BarcodeFormat::ITF, "01234567"},
        BarcodeCase{6, bytesOf("{BHello, World{C"), 1, ZXing::BarcodeFormat::Code128,
                    "Hello, World"},
        BarcodeCase{6, bytesOf("{BPortavo-1.8 {2x"), 0, ZXing::BarcodeFormat::Code128,
                    "Portavo-1.8 x"},
        BarcodeCase{6, platform::bytesFromHex("7B 43 0C 22 38 7B 42 41 7B 53 0A 62"), 1,
                    ZXing::BarcodeFormat::Code128, "123456A\nb"},
        BarcodeCase{7, bytesOf("TEST93 a!"), 1, ZXing::BarcodeFormat::Code93, "TEST93 a!"},
        BarcodeCase{8, bytesOf("A40156$B"), 0, ZXing::BarcodeFormat::Codabar, "A40156$B"}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// EAN-13 refuses two digits, yet the requested height is still filled: three rows with a byte
// count of zero. Position 16 makes each row two blank bytes long. No text rows or feeds follow,
// although text is asked for.
TEST(BarcodeDecodeBack, RefusedDataDrawsBlankRows) {
    Bytes commands;
    SCBBarcode::appendOnyxGraphic(commands, bytesOf("12"), 3, 0, 3, true, 0);
    EXPECT_EQ(platform::hexString(commands), "62 00 00 62 00 00 62 00 00");
    commands.clear();
    SCBBarcode::appendOnyxGraphic(commands, bytesOf("12"), 3, 0, 2, true, 16);
    EXPECT_EQ(platform::hexString(commands), "62 02 00 00 00 62 02 00 00 00");
}

// The symbol is 190 dots wide, which rounds up to 24 bytes, and each row adds a 3-byte head. The
// feed carries its dot count as ASCII digits closed by a zero byte: 32 00 is 2, 38 00 is 8.
// Without text the feeds go too, leaving two rows of 27 bytes.
TEST(BarcodeDecodeBack, TextRowsFollowTheBarsBetweenFeeds) {
    Bytes commands;
    SCBBarcode::appendOnyxGraphic(commands, bytesOf("490123456789"), 3, 0, 0, true, 0);
    // No bar rows at height 0; a 2-dot feed, 24 text rows of 24 bytes, an 8-dot feed.
    ASSERT_EQ(commands.size(), 6u + 24u * (3u + 24u) + 6u);
    EXPECT_EQ(platform::hexString(Bytes(commands.begin(), commands.begin() + 9)),
              "1B 2A 72 59 32 00 62 18 00");
    EXPECT_EQ(platform::hexString(Bytes(commands.end() - 6, commands.end())), "1B 2A 72 59 38 00");
    Bytes withoutText;
    SCBBarcode::appendOnyxGraphic(withoutText, bytesOf("490123456789"), 3, 0, 2, false, 0);
    EXPECT_EQ(withoutText.size(), 2u * (3u + 24u));
}

// A barcode past the 2048-dot row or at a negative position stays inside the row.
TEST(BarcodeDecodeBack, WideAndNegativePositionsStayInsideTheRow) {
    Bytes data = bytesOf("{B");
    // Start, {B data and check make 62 characters of 11 modules, and the stop adds 13: 695
    // modules, which pass 2048 dots from three dots per module up.
    data.insert(data.end(), 60, 'W');
    Bytes commands;
    SCBBarcode::appendOnyxGraphic(commands, data, 6, 4, 1, true, 100);
    ASSERT_GE(commands.size(), 3u);
    // The row's byte count has its low byte first; 256 bytes are the full 2048 dots, and the text
    // rows are cut to the same length.
    EXPECT_EQ(commands[1] | commands[2] << 8, 256);
    EXPECT_EQ(commands.size(), 3u + 256u + 6u + 24u * (3u + 256u) + 6u);
    commands.clear();
    SCBBarcode::appendOnyxGraphic(commands, bytesOf("490123456789"), 3, 0, 1, false, -50);
    // 24 bytes is the length of a row at position 0, so -50 does not shorten it.
    EXPECT_EQ(commands[1] | commands[2] << 8, 24);
}

class QrDecodeBack : public testing::TestWithParam<std::tuple<uint64_t, int64_t>> {};

// Compares bytes and not text, because 0xE9 alone is not valid UTF-8 and a text result would
// depend on the character set the reader picks.
TEST_P(QrDecodeBack, DrawnSymbolReadsAsTheData) {
    auto [level, cell] = GetParam();
    Bytes data = bytesOf("https://till.example/receipt?id=4711&sum=12.50");
    data.push_back(0xE9); // a byte outside ASCII comes back unchanged
    Bytes commands;
    SCBQrCode::appendOnyxGraphic(commands, data, 1, level, cell, 24);
    EXPECT_EQ(symbolreader::onlyBytes(
                  symbolreader::readOnyxGraphic(commands, ZXing::BarcodeFormat::QRCode)),
              data);
}

// Fifteen cases. Level 7 lies outside the run 0 to 3 and must still give a readable symbol.
INSTANTIATE_TEST_SUITE_P(LevelsAndCells, QrDecodeBack,
                         testing::Combine(testing::Values(0, 1, 2, 3, 7),
                                          testing::Values(1, 3, 8)));

} // namespace
