/*
 * Turns a width mode into dots per element by table lookup, and a wide/narrow mask into the
 * element letters.
 */
#include "printer-extension/graphics/ModuleWidths.h"

namespace moduleWidths {

namespace {
constexpr uint64_t kModes = 9;
}

int32_t module(uint64_t widthMode) {
    static constexpr int32_t kModule[kModes] = {2, 3, 4, 5, 6, 1, 1, 1, 1};
    // The range test comes before the index, so a mode of 9 or more never reads past the table.
    return widthMode < kModes ? kModule[widthMode] : 0;
}

WideNarrow itf(uint64_t widthMode) {
    static constexpr WideNarrow kItf[kModes] = {{5, 2},  {10, 4}, {15, 6}, {4, 2}, {8, 4},
                                                {12, 6}, {6, 2},  {9, 3},  {12, 4}};
    return widthMode < kModes ? kItf[widthMode] : WideNarrow{};
}

WideNarrow codabarAndCode39(uint64_t widthMode) {
    static constexpr WideNarrow kWidths[kModes] = {{6, 2},  {9, 3}, {12, 4}, {5, 2}, {8, 3},
                                                   {10, 4}, {4, 2}, {6, 3},  {8, 4}};
    return widthMode < kModes ? kWidths[widthMode] : WideNarrow{};
}

void appendWideNarrow(std::string& elements, unsigned wideMask, int count) {
    for (int e = 0; e < count; ++e) {
        // Bits are taken from the highest down: mask 0x06 with count 7 reads 0000110 and appends
        // "NnNnWwN".
        bool wide = (wideMask >> (count - 1 - e) & 1) != 0;
        bool bar = e % 2 == 0;
        elements += bar ? (wide ? 'W' : 'N') : (wide ? 'w' : 'n');
    }
}

} // namespace moduleWidths
