#pragma once

#include "platform/foundation/Bytes.h"

#include <cstdint>
#include <optional>

// Barcode commands of every printer command language. Symbology 0 UPC-E, 1 UPC-A, 2 JAN-8,
// 3 JAN-13, 4 Code 39, 5 ITF, 6 Code 128 (data in the brace notation), 7 Code 93, 8 NW-7; width
// modes 0..8; height in dots.
class SCBBarcode {
public:
    // ESC b: OnyxPRNT, OnyxLine and OnyxPRNTL.
    static void appendOnyx(platform::Bytes& commands, const platform::Bytes& data,
                           uint64_t symbology, uint64_t width, int64_t height, bool hri);
    // Drawn as raster rows at `position` dots from the left, for raster-only printers.
    static void appendOnyxGraphic(platform::Bytes& commands, const platform::Bytes& data,
                                  uint64_t symbology, uint64_t width, int64_t height, bool hri,
                                  int64_t position);
    // GS k; data of more than 255 bytes is refused with nothing appended.
    static void appendEscPos(platform::Bytes& commands, const platform::Bytes& data,
                             uint64_t symbology, uint64_t width, int64_t height, bool hri);
    // GS k of the portable printers; data of more than 255 bytes is refused with nothing appended.
    static void appendEscPosMobile(platform::Bytes& commands, const platform::Bytes& data,
                                   uint64_t symbology, uint64_t width, int64_t height, bool hri);
    static void appendOnyxDotImpact(platform::Bytes& commands, const platform::Bytes& data,
                                    uint64_t symbology, uint64_t width, int64_t height, bool hri);

    static std::optional<platform::Bytes> parseOnyxCode128Data(const platform::Bytes& data);
    static platform::Bytes parseOnyxCode93Data(const platform::Bytes& data);
    static std::optional<platform::Bytes> parseEscPosMobileCode128Data(const platform::Bytes& data);
};
