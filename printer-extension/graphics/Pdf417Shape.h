#pragma once

#include "platform/foundation/Result.h"

#include <cstddef>
#include <cstdint>

// A PDF417 symbol's rows and data columns. A symbol has 3..90 rows of 1..30 columns and at most
// 928 codewords.
struct Pdf417Shape {
    int64_t rows = 0;
    int64_t columns = 0;
};

constexpr int64_t kPdf417MinRows = 3;
constexpr int64_t kPdf417MaxRows = 90;
constexpr int64_t kPdf417MaxColumns = 30;
constexpr size_t kPdf417MaxCodewords = 928;

// The shape that holds `codewords` (data and check words). Zero rows or columns leave that
// dimension free: it takes the fewest rows or columns that hold the codewords, and with both
// free the shape whose width over height (rows three modules high) is nearest `aspectRatio`.
// A request that cannot hold the codewords, or that is outside the limits, is refused.
platform::Result<Pdf417Shape> pdf417Shape(size_t codewords, Pdf417Shape requested,
                                          double aspectRatio);

// Modules across a symbol without quiet zone: start, left indicator, data, right indicator, stop.
int64_t pdf417SymbolWidth(int64_t columns);
