#pragma once

#include "platform/foundation/Bytes.h"
#include "platform/foundation/Result.h"
#include "printer-extension/graphics/Pdf417Shape.h"
#include "printer-extension/graphics/SymbolImage.h"

#include <cstdint>
#include <utility>
#include <vector>

// What a PDF417 symbol is asked to be: rows (0 or 3..90) and data columns (0 or 1..30), zero
// leaving the dimension to the encoder; error-correction level 0..8, any other value taking the
// level recommended for the data's size; the width over height preferred when both are free.
struct Pdf417Request {
    Pdf417Shape shape;
    int level = -1;
    double aspectRatio = 3;
};

// Every codeword of a symbol in row order: the length descriptor, `data`, padding up to the
// shape's room and the check words of `level` (0..8).
std::vector<uint16_t> pdf417SymbolCodewords(const std::vector<uint16_t>& data, Pdf417Shape shape,
                                            int level);

// The codewords that open and close row `row`, telling a reader the rows, columns and level.
std::pair<uint16_t, uint16_t> pdf417RowIndicators(int64_t row, Pdf417Shape shape, int level);

// The symbol of the message, one grid row per symbol row, with a quiet zone of two modules; a
// message that is empty or that the requested shape cannot hold is refused with the reason.
platform::Result<ModuleGrid> pdf417Symbol(const platform::Bytes& message,
                                          const Pdf417Request& request);
