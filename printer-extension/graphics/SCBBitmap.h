#pragma once

#include "platform/foundation/Bytes.h"
#include "printer-extension/graphics/ARGBBitmap.h"

#include <cstdint>

// Raster image commands of every printer command language. Each form reads the converted picture
// row by row, sends runs of blank rows as paper feed rather than raster data and, with
// compression, drops blank bytes at the right end of the rows. Images are cut to 1024 dots.
class SCBBitmap {
public:
    static void appendOnyxPRNT(platform::Bytes& commands, const ARGBBitmap& converter,
                               int64_t position, bool compression);
    static void appendOnyxPRNTL(platform::Bytes& commands, const ARGBBitmap& converter,
                                int64_t position, bool compression);
    static void appendOnyxLine(platform::Bytes& commands, const ARGBBitmap& converter,
                               int64_t position, bool compression);
    static void appendOnyxGraphic(platform::Bytes& commands, const ARGBBitmap& converter,
                                  int64_t position, bool compression);
    static void appendEscPos(platform::Bytes& commands, const ARGBBitmap& converter,
                             int64_t position, bool compression);
    static void appendEscPosPageMode(platform::Bytes& commands, const ARGBBitmap& converter,
                                     int64_t position, bool compression);
    static void appendEscPosMobile(platform::Bytes& commands, const ARGBBitmap& converter,
                                   int64_t position, bool compression, bool pageMode);
    static void appendOnyxDotImpact(platform::Bytes& commands, const ARGBBitmap& converter,
                                    int64_t position, bool compression);
};
