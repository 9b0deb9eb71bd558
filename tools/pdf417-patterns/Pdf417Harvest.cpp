/*
 * Learns the PDF417 codeword patterns by drawing random messages with ZXing's writer and computing
 * the same symbols' codewords separately. Each symbol is read row by row, and every pattern is
 * paired with the codeword computed for its place. The collector checks that values and patterns
 * match one to one within a cluster. Drawing ends once each value has enough sightings in each
 * cluster, or when the limit on symbols is reached; values never seen then become faults.
 */
#include "tools/pdf417-patterns/Pdf417Harvest.h"

#include "printer-extension/graphics/Pdf417Compaction.h"
#include "printer-extension/graphics/Pdf417Shape.h"
#include "printer-extension/graphics/Pdf417Symbol.h"

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>
#include <map>
#include <optional>
#include <random>

using platform::Bytes;

namespace {

// The digit marks separate bars from spaces: widths 8, 1, 1, 1, 1, 1, 1 and 3 add up to 17
// modules. The stop pattern's 7, 1, 1, 3, 1, 1, 1, 2 and 1 add up to 18.
constexpr uint32_t kStartPattern = 0b11111111'0'1'0'1'0'1'000;
constexpr uint32_t kStopPattern = 0b1111111'0'1'000'1'0'1'00'1;
constexpr int kStopModules = 18;
constexpr int kSightingsWanted = 3;
constexpr int kMaxSymbols = 3000;

// Holds the mapping in both directions: the result table gives the pattern of a value, and
// valueOf_ the value of a pattern. Both are kept per cluster, since rows of different clusters
// draw the same value differently.
class Harvest {
public:
    void see(int64_t row, uint16_t value, uint32_t pattern) {
        int cluster = static_cast<int>(row % kPdf417Clusters);
        // Zero means not seen yet; a real pattern begins with a bar and so is never zero.
        uint32_t& known = result_.patterns[static_cast<size_t>(cluster)][value];
        // An existing entry is left as it is, so seen->second is the value first met with this
        // pattern. If a pattern came with value 5 and returns with 9 in the same cluster, fresh is
        // false, 5 differs from 9, and a fault is recorded without counting a sighting.
        auto [seen, fresh] = valueOf_.try_emplace({cluster, pattern}, value);
        if ((known != 0 && known != pattern) || (!fresh && seen->second != value)) {
            result_.faults.push_back("cluster " + std::to_string(cluster) + ": value " +
                                     std::to_string(value) + " drawn with two patterns, or " +
                                     "its pattern with two values");
            return;
        }
        known = pattern;
        ++sightings_[static_cast<size_t>(cluster)][value];
    }

    void fault(std::string text) { result_.faults.push_back(std::move(text)); }

    bool complete() const {
        for (const auto& cluster : sightings_) {
            for (int count : cluster) {
                if (count < kSightingsWanted) {
                    return false;
                }
            }
        }
        return true;
    }

    // Call this once and last, as it moves the result out. A value with one or two sightings is
    // accepted here; only zero is a fault.
    HarvestedPdf417Patterns finished() {
        for (int cluster = 0; cluster < kPdf417Clusters; ++cluster) {
            for (int value = 0; value < kPdf417CodewordValues; ++value) {
                if (sightings_[static_cast<size_t>(cluster)][static_cast<size_t>(value)] == 0) {
                    fault("cluster " + std::to_string(cluster) + ": value " +
                          std::to_string(value) + " never drawn");
                }
            }
        }
        return std::move(result_);
    }

private:
    HarvestedPdf417Patterns result_;
    std::array<std::array<int, kPdf417CodewordValues>, kPdf417Clusters> sightings_{};
    std::map<std::pair<int, uint32_t>, uint16_t> valueOf_;
};

// Packs the modules with the leftmost in the highest bit. Beyond 32 modules the first ones are
// shifted out: rowHeight's 34 lose two, which belong to the start pattern that all rows share.
uint32_t modulesAt(const ZXing::BitMatrix& matrix, int64_t x, int64_t y, int count) {
    uint32_t bits = 0;
    for (int i = 0; i < count; ++i) {
        bits = bits << 1 | (matrix.get(static_cast<int>(x + i), static_cast<int>(y)) ? 1 : 0);
    }
    return bits;
}

// The writer draws each row several pixels high; neighbouring rows always differ.
int64_t rowHeight(const ZXing::BitMatrix& matrix) {
    // Counts the pixel lines that equal the top one over the start pattern and the left row
    // indicator. A symbol with a single row stops at the matrix height.
    int64_t height = 1;
    while (height < matrix.height() && modulesAt(matrix, 0, height, kPdf417PatternModules * 2) ==
                                           modulesAt(matrix, 0, 0, kPdf417PatternModules * 2)) {
        ++height;
    }
    return height;
}

std::optional<ZXing::BitMatrix> drawnByWriter(const Bytes& message, int level) {
    try {
        // Each byte becomes one character of the same number, and ISO 8859-1 turns it back into
        // that byte, so the writer encodes exactly the message whose codewords are computed here.
        return ZXing::MultiFormatWriter(ZXing::BarcodeFormat::PDF417)
            .setEncoding(ZXing::CharacterSet::ISO8859_1)
            .setEccLevel(level)
            .setMargin(0)
            .encode(std::wstring(message.begin(), message.end()), 0, 0);
    } catch (...) {
        return std::nullopt; // too long for the writer's shapes
    }
}

void harvestSymbol(Harvest& harvest, const Bytes& message, int level) {
    std::optional<ZXing::BitMatrix> matrix = drawnByWriter(message, level);
    if (!matrix) {
        return;
    }
    int64_t height = rowHeight(*matrix);
    int64_t width = matrix->width();
    // Both divisions round down. A row has 17 + 17 + 17 + 18 = 69 modules besides its data
    // columns, so a width of 120 gives (120 - 69) / 17 = 3 columns.
    Pdf417Shape shape{matrix->height() / height,
                      (width - pdf417SymbolWidth(0)) / kPdf417PatternModules};
    std::vector<uint16_t> codewords =
        pdf417SymbolCodewords(pdf417DataCodewords(message), shape, level);
    // Multiplying back exposes any remainder lost in the divisions, which would mean that patterns
    // are read at the wrong places.
    if (pdf417SymbolWidth(shape.columns) != width || shape.rows * height != matrix->height()) {
        harvest.fault("a symbol of " + std::to_string(width) + " by " +
                      std::to_string(matrix->height()) + " pixels has no whole rows and columns");
        return;
    }
    // The computed codewords run through the data columns row after row, so this iterator must not
    // restart with a row. The row indicators are not among them and are computed for each row.
    auto next = codewords.begin();
    for (int64_t row = 0; row < shape.rows; ++row) {
        int64_t y = row * height;
        // Checking both ends of the row first keeps a misaligned row from feeding wrong pairs into
        // the table.
        if (modulesAt(*matrix, 0, y, kPdf417PatternModules) != kStartPattern ||
            modulesAt(*matrix, width - kStopModules, y, kStopModules) != kStopPattern) {
            harvest.fault("row " + std::to_string(row) + " lacks the start or stop pattern");
            return;
        }
        auto [left, right] = pdf417RowIndicators(row, shape, level);
        int64_t x = kPdf417PatternModules;
        harvest.see(row, left, modulesAt(*matrix, x, y, kPdf417PatternModules));
        for (int64_t column = 0; column < shape.columns; ++column) {
            x += kPdf417PatternModules;
            harvest.see(row, *next++, modulesAt(*matrix, x, y, kPdf417PatternModules));
        }
        x += kPdf417PatternModules;
        harvest.see(row, right, modulesAt(*matrix, x, y, kPdf417PatternModules));
    }
}

} // namespace

HarvestedPdf417Patterns harvestPdf417Patterns() {
    Harvest harvest;
    // A fixed seed: the same symbols on every run. Bytes of 0x80 and above are neither text nor
    // digits, so the writer puts the whole message in byte compaction; two bytes at least, since
    // a lone byte may be shifted rather than latched. High levels give many check words, the
    // only place most values of 900 and above appear.
    std::mt19937 random(417);
    // Message lengths run from 2 to 601 bytes and levels from 3 to 8. All draws share one
    // generator, so adding, removing or reordering a draw changes every later symbol.
    for (int symbol = 0; symbol < kMaxSymbols && !harvest.complete(); ++symbol) {
        Bytes message(2 + random() % 600);
        for (uint8_t& byte : message) {
            byte = static_cast<uint8_t>(0x80 | (random() & 0x7F));
        }
        harvestSymbol(harvest, message, static_cast<int>(3 + random() % 6));
    }
    return harvest.finished();
}
