#pragma once

#include <cstdint>
#include <string>

// Dots per element for each width mode 0..8; any other mode gives 0 (nothing is drawn).
namespace moduleWidths {

// Module symbologies (UPC, JAN, Code 128, Code 93).
int32_t module(uint64_t widthMode);

struct WideNarrow {
    int32_t wide = 0;
    int32_t narrow = 0;
};
WideNarrow itf(uint64_t widthMode);
// NW-7 and Code 39.
WideNarrow codabarAndCode39(uint64_t widthMode);

// Appends `count` elements, bar first and alternating, a set bit of `wideMask` (the first element
// in the highest of the `count` bits) making an element wide: "N"/"W" bars, "n"/"w" spaces.
void appendWideNarrow(std::string& elements, unsigned wideMask, int count);

} // namespace moduleWidths
