#pragma once

#include "platform/graphics/PixelRows.h"
#include "printer-extension/graphics/PixelPack.h"

#include <cstdint>
#include <vector>

// Serpentine error diffusion on integer darkness, one row at a time: even rows run left to right,
// odd rows right to left; 7/16 of each remainder goes ahead in the row, 3/16, 5/16 and 1/16 to
// the row below (behind, under, ahead), dropping the shares that fall outside the picture. Only
// two rows of error are kept, which is all the whole-picture error table ever needs.
class SerpentineDither {
public:
    explicit SerpentineDither(int64_t width);

    // Dithers the next row (rows come from the top, one after another) and packs the decisions
    // into `count` bytes as the raster forms read them; transparent pixels never turn black.
    // Returns the index of the last non-zero byte, -1 for a blank row.
    int64_t ditherRow(const raster::PackKernel& kernel, platform::PixelFormat format,
                      const uint8_t* row, uint8_t* out, int64_t count);

private:
    int64_t width_;
    int64_t y_ = 0;
    std::vector<int32_t> current_; // error reaching this row, one spare entry at each end
    std::vector<int32_t> next_;
    std::vector<int32_t> darkness_;
    std::vector<uint8_t> decisions_; // 0 black, 255 white: a grey row the packer reads
};
