/*
 * Turns a message into the module grid of a PDF417 symbol. The message is compacted into data
 * codewords, a level is settled, and a shape is found with room for the length descriptor, the
 * data and the check words; then the full codeword sequence is built and painted row by row. The
 * level has to come before the shape because the check words take part of the room. The same shape
 * and level must reach the later steps, since the sequence length, the row indicators and the grid
 * size derive from them.
 */
#include "printer-extension/graphics/Pdf417Symbol.h"

#include "printer-extension/graphics/Pdf417Compaction.h"
#include "printer-extension/graphics/Pdf417ErrorCorrection.h"
#include "printer-extension/graphics/Pdf417Patterns.h"

#include <string_view>

using platform::Result;

namespace {

constexpr int64_t kQuietZone = 2;
constexpr uint16_t kPadding = kPdf417TextLatch;
constexpr std::string_view kStartWidths = "81111113";
constexpr std::string_view kStopWidths = "711311121";

// The level recommended for the number of data codewords: more data, more protection.
int recommendedLevel(size_t dataCodewords) {
    if (dataCodewords <= 40) {
        return 2;
    }
    if (dataCodewords <= 160) {
        return 3;
    }
    return dataCodewords <= 320 ? 4 : 5;
}

class RowPainter {
public:
    // Starts past the quiet zone at the top and left. Painting then moves one pointer forward, so
    // the parts of a row must be painted strictly from left to right.
    RowPainter(ModuleGrid& grid, int64_t row)
        : modules_(grid.black.data() + (row + kQuietZone) * grid.width + kQuietZone) {}

    // Alternating bar and space widths, starting with a bar.
    void widths(std::string_view widths) {
        bool bar = true;
        for (char w : widths) {
            for (int i = 0; i < w - '0'; ++i) {
                *modules_++ = bar ? 1 : 0;
            }
            bar = !bar;
        }
    }

    void codeword(int64_t row, uint16_t value) {
        uint32_t pattern = kPdf417Patterns[row % kPdf417Clusters][value];
        // The highest bit of the pattern is the leftmost module.
        for (int bit = kPdf417PatternModules - 1; bit >= 0; --bit) {
            *modules_++ = (pattern >> bit) & 1;
        }
    }

private:
    uint8_t* modules_;
};

ModuleGrid drawn(const std::vector<uint16_t>& codewords, Pdf417Shape shape, int level) {
    ModuleGrid grid;
    grid.width = pdf417SymbolWidth(shape.columns) + 2 * kQuietZone;
    grid.height = shape.rows + 2 * kQuietZone;
    // The grid starts out white, so the quiet zone needs no painting of its own.
    grid.black.assign(static_cast<size_t>(grid.width * grid.height), 0);
    auto next = codewords.begin();
    for (int64_t row = 0; row < shape.rows; ++row) {
        auto [left, right] = pdf417RowIndicators(row, shape, level);
        RowPainter painter(grid, row);
        painter.widths(kStartWidths);
        painter.codeword(row, left);
        for (int64_t column = 0; column < shape.columns; ++column) {
            // Takes rows x columns codewords in all, so the sequence must hold at least that many.
            painter.codeword(row, *next++);
        }
        painter.codeword(row, right);
        painter.widths(kStopWidths);
    }
    return grid;
}

} // namespace

std::vector<uint16_t> pdf417SymbolCodewords(const std::vector<uint16_t>& data, Pdf417Shape shape,
                                            int level) {
    size_t dataRoom = static_cast<size_t>(shape.rows * shape.columns) - pdf417CheckWordCount(level);
    // The descriptor counts itself, the data and the padding but not the check words: 10 rows of 3
    // columns at level 2, with 8 check words, give 22.
    std::vector<uint16_t> codewords{static_cast<uint16_t>(dataRoom)};
    codewords.insert(codewords.end(), data.begin(), data.end());
    // This would also cut data that is too long, so the shape must have room for the data plus the
    // descriptor.
    codewords.resize(dataRoom, kPadding);
    // Computed after padding, because the check words cover the descriptor and the padding too.
    std::vector<uint16_t> check = pdf417CheckWords(codewords, level);
    codewords.insert(codewords.end(), check.begin(), check.end());
    return codewords;
}

std::pair<uint16_t, uint16_t> pdf417RowIndicators(int64_t row, Pdf417Shape shape, int level) {
    // Row 7 of a symbol with 10 rows, 3 columns and level 2 has base 60, rows 63, columns 62 and
    // levelAndRows 66; as 7 % 3 is 1, it gets 66 on the left and 63 on the right.
    int64_t base = 30 * (row / 3);
    int64_t rows = base + (shape.rows - 1) / 3;
    int64_t columns = base + shape.columns - 1;
    int64_t levelAndRows = base + level * 3 + (shape.rows - 1) % 3;
    switch (row % 3) {
    case 0:
        return {static_cast<uint16_t>(rows), static_cast<uint16_t>(columns)};
    case 1:
        return {static_cast<uint16_t>(levelAndRows), static_cast<uint16_t>(rows)};
    default:
        return {static_cast<uint16_t>(columns), static_cast<uint16_t>(levelAndRows)};
    }
}

Result<ModuleGrid> pdf417Symbol(const platform::Bytes& message, const Pdf417Request& request) {
    if (message.empty()) {
        return platform::Error("Pdf417", 1, "the message is empty");
    }
    std::vector<uint16_t> data = pdf417DataCodewords(message);
    int level = request.level >= 0 && request.level <= 8 ? request.level
                                                         : recommendedLevel(data.size() + 1);
    Result<Pdf417Shape> shape = pdf417Shape(data.size() + 1 + pdf417CheckWordCount(level),
                                            request.shape, request.aspectRatio);
    if (!shape) {
        return shape.error();
    }
    return drawn(pdf417SymbolCodewords(data, *shape, level), *shape, level);
}
