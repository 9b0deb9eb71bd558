#pragma once

#include "platform/foundation/Bytes.h"
#include "printer-extension/graphics/CairoImage.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

// Two-dimensional symbols as module grids and as images for the raster-only printers.
struct ModuleGrid {
    int64_t width = 0;
    int64_t height = 0;
    std::vector<uint8_t> black; // row by row, 1 for a dark module

    bool isBlack(int64_t x, int64_t y) const {
        return black[static_cast<size_t>(y * width + x)] != 0;
    }
};

// A QR code of the bytes at error-correction level 0 L, 1 M, 2 Q, 3 H (any other value M), with
// its quiet zone; none when the data does not fit a QR code.
std::optional<ModuleGrid> qrCodeModules(const platform::Bytes& data, uint64_t level);

// Whether the grid, at `moduleWidth` dots a module from `position`, fits the 1024 dots a raster
// row can hold; a symbol cut at the edge would not scan, so it is refused (and logged) instead.
bool fitsRasterRow(const ModuleGrid& grid, int64_t moduleWidth, int64_t position,
                   std::string_view symbol);

// Black modules on white, each module `moduleWidth` x `moduleHeight` pixels.
CairoImage renderModules(const ModuleGrid& grid, int64_t moduleWidth, int64_t moduleHeight);
