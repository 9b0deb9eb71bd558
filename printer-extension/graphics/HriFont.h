#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// The 12 x 24 dot font of barcode text: 24 rows of one 16-bit word, the leftmost dot in the high
// bit, only the 12 leftmost dots used. Bytes 20..7E are the printable characters, 7F shows D above
// L, 80 a hollow rectangle (Code 93 start and stop), 81..84 F above 1..4 (the function
// characters). Bytes below 20 and above 84 are blank.
using HriGlyph = std::array<uint16_t, 24>;

const HriGlyph& hriGlyph(uint8_t byte);
