#pragma once

#include "printer-extension/graphics/ARGBBitmap.h"

#include <cstdint>

// What the raster forms share: the width limit and the byte geometry of a row.
namespace raster {

constexpr int64_t kMaxWidth = 1024;

// Printed width: the picture's width capped at `limit`, never negative.
int64_t printedWidth(const ARGBBitmap& converter, int64_t limit = kMaxWidth);

// Bytes a row of `dots` dots takes, eight dots a byte.
inline int64_t bytesFor(int64_t dots) {
    return dots > 0 ? (dots + 7) / 8 : 0;
}

// Index of the last non-zero byte, -1 when all are zero.
int64_t lastNonZero(const uint8_t* bytes, int64_t count);

// Keeps only the first `keep` bytes of each of `rows` rows of `stride` bytes, moved together.
void narrowRows(uint8_t* rows, int64_t rowCount, int64_t stride, int64_t keep);

} // namespace raster
