#include "printer-extension/graphics/tests/SymbolReader.h"

#include "platform/foundation/Log.h"
#include "printer-extension/graphics/SCBPdf417.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>

using platform::Bytes;
using platform::bytesOf;

namespace {

constexpr int64_t kPosition = 8;

// 18 text codewords and a shifted byte: 21 data codewords with the length descriptor.
Bytes receipt() {
    Bytes data = bytesOf("PDF417 on a receipt: 0123456789 ");
    data.push_back(0xFC);
    return data;
}

Bytes binary(size_t length) {
    Bytes data(length);
    for (size_t i = 0; i < length; ++i) {
        data[i] = static_cast<uint8_t>(0x80 + i * 7 % 128);
    }
    return data;
}

struct DrawnShape {
    int64_t rows = 0;
    int64_t columns = 0;
};

// The symbol's rows and columns from its black extent: rows `rowHeight` dots high, and a width
// of 17 modules a column plus 69 of start, stop and row indicators.
DrawnShape drawnShape(const rasterdecoder::Picture& picture, int64_t module, int64_t rowHeight) {
    int64_t top = -1, bottom = -1, left = picture.width(), right = -1;
    for (int64_t y = 0; y < static_cast<int64_t>(picture.rows.size()); ++y) {
        for (int64_t x = 0; x < picture.width(); ++x) {
            if (picture.black(x, y)) {
                top = top < 0 ? y : top;
                bottom = y;
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    return {(bottom - top + 1) / rowHeight, ((right - left + 1) / module - 69) / 17};
}

struct ShapeCase {
    int64_t line;
    int64_t column;
    uint64_t level;
    int64_t module;
    int64_t aspect;
    Bytes data;
    DrawnShape shape;
    const char* levelRead;
};

class Pdf417DrawnShape : public testing::TestWithParam<ShapeCase> {};

TEST_P(Pdf417DrawnShape, HasTheRowsAndColumnsAskedForAndReadsAsTheData) {
    const ShapeCase& c = GetParam();
    Bytes commands;
    SCBPdf417::appendOnyxGraphic(commands, c.data, c.line, c.column, c.level, c.module, c.aspect,
                                 kPosition);
    rasterdecoder::Picture picture =
        rasterdecoder::decode(commands, rasterdecoder::Form::OnyxGraphic);
    ASSERT_TRUE(picture.ok) << picture.error;
    int64_t module = std::clamp<int64_t>(c.module, 2, 8);
    DrawnShape shape = drawnShape(picture, module, module * std::clamp<int64_t>(c.aspect, 2, 8));
    EXPECT_EQ(shape.rows, c.shape.rows);
    EXPECT_EQ(shape.columns, c.shape.columns);
    std::vector<ZXing::Result> results = symbolreader::read(picture, ZXing::BarcodeFormat::PDF417);
    EXPECT_EQ(symbolreader::onlyBytes(results), c.data);
    if (results.size() == 1) {
        EXPECT_EQ(results[0].ecLevel(), c.levelRead);
    }
}

// Codeword counts: the receipt takes 21 data codewords, plus 2 << level check words.
INSTANTIATE_TEST_SUITE_P(
    RowsColumnsLevels, Pdf417DrawnShape,
    testing::Values(
        // Rows automatic, columns 0: one column, as many rows as the 29 codewords.
        ShapeCase{0, 0, 2, 2, 3, receipt(), {29, 1}, "2"},
        // Line 2 is automatic too; level 9 takes the level recommended for 21 data codewords.
        ShapeCase{2, 0, 9, 3, 2, receipt(), {29, 1}, "2"},
        // 85 codewords in one column, near its 90-row limit; aspect 9 draws as 8.
        ShapeCase{0, 0, 5, 2, 9, receipt(), {85, 1}, "5"},
        // Columns given: the fewest rows that hold 23 codewords.
        ShapeCase{0, 4, 0, 2, 3, receipt(), {6, 4}, "0"},
        // Rows given: the fewest columns that hold 37 codewords.
        ShapeCase{10, 0, 3, 2, 2, receipt(), {10, 4}, "3"},
        // Both given: exactly that, padded.
        ShapeCase{6, 5, 1, 2, 3, bytesOf("x"), {6, 5}, "1"},
        ShapeCase{3, 20, 1, 2, 2, bytesOf("12345678901234567890"), {3, 20}, "1"},
        // Line 100 gives 90 rows; one column holds the 23 codewords.
        ShapeCase{100, 0, 0, 2, 2, receipt(), {90, 1}, "0"},
        // 120 bytes in 100 codewords after a latch: 166 codewords in 3 columns.
        ShapeCase{0, 3, 5, 2, 2, binary(120), {56, 3}, "5"},
        // Negative lines and columns are automatic.
        ShapeCase{-4, -7, 2, 2, 3, receipt(), {29, 1}, "2"}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// Messages through every compaction mode and text table read back unchanged.
class Pdf417Message : public testing::TestWithParam<Bytes> {};

TEST_P(Pdf417Message, ReadsBackUnchanged) {
    Bytes commands;
    SCBPdf417::appendOnyxGraphic(commands, GetParam(), 0, 6, 2, 2, 3, kPosition);
    EXPECT_EQ(symbolreader::onlyBytes(
                  symbolreader::readOnyxGraphic(commands, ZXing::BarcodeFormat::PDF417)),
              GetParam());
}

Bytes everyByte() {
    Bytes data(256);
    for (size_t i = 0; i < data.size(); ++i) {
        data[i] = static_cast<uint8_t>(i);
    }
    return data;
}

INSTANTIATE_TEST_SUITE_P(
    Compaction, Pdf417Message,
    testing::Values(bytesOf("Total\t12.50 EUR\r\nThank you! <#1> [a|b] {c} ~@_`^\"'()?*=+%$/\\;:"),
                    bytesOf("aBcDeFgHiJ kLmNoP"), bytesOf("\n"), bytesOf("Z"),
                    bytesOf("12345678901234567890123456789012345678901234567890"),
                    bytesOf("ABC1234567890123456def"),
                    Bytes{'K', 0xE4, 's', 'e', ' ', '2', ',', '5'}, everyByte()),
    [](const auto& info) { return "case" + std::to_string(info.index); });

std::vector<std::string>& logged() {
    static std::vector<std::string> lines;
    return lines;
}

class CapturedLog {
public:
    CapturedLog() {
        logged().clear();
        platform::setLogSink([](std::string_view line) { logged().emplace_back(line); });
    }
    ~CapturedLog() { platform::setLogSink(nullptr); }
    CapturedLog(const CapturedLog&) = delete;
    CapturedLog& operator=(const CapturedLog&) = delete;
};

struct RefusalCase {
    int64_t line;
    int64_t column;
    uint64_t level;
    int64_t module;
    Bytes data;
    const char* logLine;
};

class Pdf417Refusal : public testing::TestWithParam<RefusalCase> {};

TEST_P(Pdf417Refusal, AppendsNothingAndSaysWhy) {
    const RefusalCase& c = GetParam();
    CapturedLog log;
    Bytes commands;
    SCBPdf417::appendOnyxGraphic(commands, c.data, c.line, c.column, c.level, c.module, 3,
                                 kPosition);
    EXPECT_TRUE(commands.empty());
    EXPECT_EQ(logged(), std::vector<std::string>{c.logLine});
}

INSTANTIATE_TEST_SUITE_P(
    ImpossibleRequests, Pdf417Refusal,
    testing::Values(
        RefusalCase{0, 0, 6, 2, receipt(),
                    "raster PDF417: 149 codewords need more than 90 rows of 1 column; nothing "
                    "appended"},
        RefusalCase{3, 0, 8, 2, receipt(),
                    "raster PDF417: 533 codewords need more than 30 columns of 3 rows; nothing "
                    "appended"},
        RefusalCase{5, 5, 2, 2, receipt(),
                    "raster PDF417: 29 codewords do not fit 5 rows of 5 columns; nothing appended"},
        RefusalCase{100, 40, 0, 2, bytesOf("x"),
                    "raster PDF417: 90 rows of 30 columns exceed the 928 codewords a symbol "
                    "holds; nothing appended"},
        RefusalCase{0, 0, 0, 2, binary(2000),
                    "raster PDF417: 1671 codewords exceed the 928 a symbol holds; nothing "
                    "appended"},
        RefusalCase{0, 0, 0, 2, Bytes{}, "raster PDF417: the message is empty; nothing appended"},
        // Wider than the raster row: 413 modules of 3 dots from dot 8.
        RefusalCase{3, 20, 1, 3, bytesOf("x"),
                    "raster PDF417: 1247 dots do not fit the 1024-dot raster row; nothing "
                    "appended"}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

} // namespace
