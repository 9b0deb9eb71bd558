#pragma once

#include "platform/foundation/Bytes.h"

#include <cstdint>

// QR code commands of every printer command language. Model 0 model 1, 1 model 2; level 0 L,
// 1 M, 2 Q, 3 H; cell (module size in dots) clamped to 2..8. Data too long for a command's length
// field is refused with nothing appended.
class SCBQrCode {
public:
    static void appendOnyx(platform::Bytes& commands, const platform::Bytes& data, uint64_t model,
                           uint64_t level, int64_t cell);
    // Drawn as raster rows at `position` dots from the left, for raster-only printers.
    static void appendOnyxGraphic(platform::Bytes& commands, const platform::Bytes& data,
                                  uint64_t model, uint64_t level, int64_t cell, int64_t position);
    static void appendEscPos(platform::Bytes& commands, const platform::Bytes& data, uint64_t model,
                             uint64_t level, int64_t cell);
    static void appendEscPosMobile(platform::Bytes& commands, const platform::Bytes& data,
                                   uint64_t model, uint64_t level, int64_t cell);
    static void appendOnyxDotImpact(platform::Bytes& commands, const platform::Bytes& data,
                                    uint64_t model, uint64_t level, int64_t cell);
};
