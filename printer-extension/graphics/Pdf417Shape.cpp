/*
 * Chooses the rows and columns of a PDF417 symbol, or refuses with a reason. The limits are
 * checked first; then a fully given shape is tested as it is, a half-given one gets its other
 * dimension by rounding up, and a free one is searched for by aspect ratio. Shapes with a given
 * dimension end in one shared capacity check.
 */
#include "printer-extension/graphics/Pdf417Shape.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

using platform::Error;
using platform::Result;

namespace {

constexpr double kRowHeightModules = 3;

Error refusal(std::string description) {
    return Error("Pdf417", 1, std::move(description));
}

std::string described(Pdf417Shape shape) {
    return std::to_string(shape.rows) + " rows of " + std::to_string(shape.columns) +
           (shape.columns == 1 ? " column" : " columns");
}

int64_t roundedUp(size_t codewords, int64_t by) {
    // Division rounded up: 100 codewords over 3 columns need 102 / 3 = 34 rows.
    return (static_cast<int64_t>(codewords) + by - 1) / by;
}

Result<Pdf417Shape> holding(size_t codewords, Pdf417Shape shape) {
    size_t room = static_cast<size_t>(shape.rows * shape.columns);
    // Rounding up can itself pass the limit: 920 codewords in 90 rows need 11 columns, and those
    // 990 places are refused.
    if (room > kPdf417MaxCodewords) {
        return refusal(described(shape) + " exceed the " + std::to_string(kPdf417MaxCodewords) +
                       " codewords a symbol holds");
    }
    if (room < codewords) {
        return refusal(std::to_string(codewords) + " codewords do not fit " + described(shape));
    }
    return shape;
}

Result<Pdf417Shape> nearestAspect(size_t codewords, double aspectRatio) {
    std::optional<Pdf417Shape> best;
    double bestDistance = 0;
    for (int64_t columns = 1; columns <= kPdf417MaxColumns; ++columns) {
        // Wide symbols are padded to the minimum height: 10 codewords in 30 columns need one row
        // but get 3.
        Pdf417Shape shape{std::max(kPdf417MinRows, roundedUp(codewords, columns)), columns};
        if (shape.rows > kPdf417MaxRows ||
            static_cast<size_t>(shape.rows * shape.columns) > kPdf417MaxCodewords) {
            continue;
        }
        double ratio = static_cast<double>(pdf417SymbolWidth(columns)) /
                       (kRowHeightModules * static_cast<double>(shape.rows));
        // The logarithm makes a shape twice as wide as wanted just as far off as one half as wide.
        double distance = std::abs(std::log(ratio / aspectRatio));
        // The strict comparison lets the earlier shape, with fewer columns, win a tie.
        if (!best || distance < bestDistance) {
            best = shape;
            bestDistance = distance;
        }
    }
    if (!best) {
        return refusal(std::to_string(codewords) + " codewords fit no symbol");
    }
    return *best;
}

} // namespace

int64_t pdf417SymbolWidth(int64_t columns) {
    constexpr int64_t kCodewordModules = 17, kStopModules = 18;
    // The 3 stands for the start pattern and the two row indicators, each as wide as a codeword;
    // one data column gives 17 * 4 + 18 = 86 modules.
    return kCodewordModules * (columns + 3) + kStopModules;
}

Result<Pdf417Shape> pdf417Shape(size_t codewords, Pdf417Shape requested, double aspectRatio) {
    // Only 0 means free, so negative rows are refused here too.
    if (requested.rows != 0 &&
        (requested.rows < kPdf417MinRows || requested.rows > kPdf417MaxRows)) {
        return refusal(std::to_string(requested.rows) + " rows: a symbol has 3 to 90");
    }
    if (requested.columns < 0 || requested.columns > kPdf417MaxColumns) {
        return refusal(std::to_string(requested.columns) + " columns: a symbol has 1 to 30");
    }
    // Written as a negation so that NaN, which fails every comparison, is refused as well.
    if (!(aspectRatio > 0)) {
        return refusal("the preferred aspect ratio is not positive");
    }
    if (codewords > kPdf417MaxCodewords) {
        return refusal(std::to_string(codewords) + " codewords exceed the " +
                       std::to_string(kPdf417MaxCodewords) + " a symbol holds");
    }
    if (requested.rows != 0 && requested.columns != 0) {
        return holding(codewords, requested);
    }
    if (requested.rows != 0) {
        int64_t columns = roundedUp(codewords, requested.rows);
        if (columns > kPdf417MaxColumns) {
            return refusal(std::to_string(codewords) + " codewords need more than 30 columns of " +
                           std::to_string(requested.rows) + " rows");
        }
        // Zero codewords would round to zero columns, so at least one is kept.
        return holding(codewords, {requested.rows, std::max<int64_t>(columns, 1)});
    }
    if (requested.columns != 0) {
        int64_t rows = std::max(kPdf417MinRows, roundedUp(codewords, requested.columns));
        if (rows > kPdf417MaxRows) {
            return refusal(std::to_string(codewords) + " codewords need more than 90 rows of " +
                           std::to_string(requested.columns) +
                           (requested.columns == 1 ? " column" : " columns"));
        }
        return holding(codewords, {rows, requested.columns});
    }
    return nearestAspect(codewords, aspectRatio);
}
