#pragma once

#include "platform/foundation/Bytes.h"
#include "printer-extension/graphics/ARGBBitmap.h"

#include <cstdint>
#include <string>
#include <vector>

// A printer double's view of raster commands: reads the command bytes of one raster form back
// into the black dots they print. Unknown bytes make the decode fail.
namespace rasterdecoder {

enum class Form {
    OnyxPRNT,
    OnyxPRNTL,
    OnyxLine,
    OnyxGraphic,
    EscPos,
    EscPosPageMode,
    EscPosMobile,
    OnyxDotImpact
};

struct Picture {
    std::vector<std::vector<uint8_t>> rows; // 1 for black
    int64_t paperRows = 0;                  // rows fed or printed
    bool ok = true;
    std::string error;

    bool black(int64_t x, int64_t y) const;
    void set(int64_t x, int64_t y);
    int64_t width() const;
};

Picture decode(const platform::Bytes& commands, Form form);

// Empty when the decoded dots equal the bitmap's black dots (up to `maxWidth` dots across),
// else a description of the first difference.
std::string compare(const Picture& picture, const ARGBBitmap& bitmap, int64_t maxWidth = 1024,
                    int64_t offset = 0);

} // namespace rasterdecoder
