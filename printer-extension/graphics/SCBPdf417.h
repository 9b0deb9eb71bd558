#pragma once

#include "platform/foundation/Bytes.h"

#include <cstdint>

// PDF417 commands of every printer command language. Lines below 3 mean automatic (at most 90),
// columns 0..30, level 0..8, module width 2..8 dots, aspect (row height per module width) 2..8.
// Data too long for a command's length field is refused with nothing appended, as is a drawn
// symbol whose rows and columns cannot hold the data or whose width exceeds the raster row (each
// refusal is logged).
class SCBPdf417 {
public:
    static void appendOnyx(platform::Bytes& commands, const platform::Bytes& data, int64_t line,
                           int64_t column, uint64_t level, int64_t module, int64_t aspect);
    // Drawn as raster rows at `position` dots from the left, for raster-only printers.
    static void appendOnyxGraphic(platform::Bytes& commands, const platform::Bytes& data,
                                  int64_t line, int64_t column, uint64_t level, int64_t module,
                                  int64_t aspect, int64_t position);
    static void appendEscPos(platform::Bytes& commands, const platform::Bytes& data, int64_t line,
                             int64_t column, uint64_t level, int64_t module, int64_t aspect);
    static void appendEscPosMobile(platform::Bytes& commands, const platform::Bytes& data,
                                   int64_t line, int64_t column, uint64_t level, int64_t module,
                                   int64_t aspect);
    static void appendOnyxDotImpact(platform::Bytes& commands, const platform::Bytes& data,
                                    int64_t line, int64_t column, uint64_t level, int64_t module,
                                    int64_t aspect);
};
