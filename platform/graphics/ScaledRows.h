#pragma once

#include "platform/graphics/PixelRows.h"

#include <cstdint>
#include <vector>

namespace platform {

// A picture resampled to another size while its rows stream through, holding only the few source
// rows one output row needs. Along each axis, shrinking averages the source pixels an output
// pixel covers (weighted by how much of each it covers), so thin strokes keep their weight;
// enlarging interpolates linearly between the two nearest pixel centres. Edges repeat the border
// pixels. Premultiplied words are resampled byte by byte, grey stays grey.
class ScaledRows : public PixelRows {
public:
    // `source` must outlive this; width and height are at least 1.
    ScaledRows(PixelRows& source, int64_t width, int64_t height);

    int64_t width() const override { return width_; }
    int64_t height() const override { return height_; }
    PixelFormat format() const override { return source_.format(); }
    const uint8_t* nextRow() override;

    // Which source pixels make one output pixel, in 1/16384ths.
    struct Taps {
        std::vector<int32_t> first;
        std::vector<int32_t> count;
        std::vector<int32_t> weights; // `span` entries for each output pixel
        int32_t span = 0;
    };

private:
    bool loadThrough(int64_t sourceRow);

    PixelRows& source_;
    int64_t width_;
    int64_t height_;
    int64_t channels_;
    Taps across_;
    Taps down_;
    std::vector<uint16_t> ring_; // source rows already resampled across, 7 fraction bits
    int64_t loaded_ = 0;
    int64_t next_ = 0;
    std::vector<const uint16_t*> taken_; // the ring rows one output row is made of
    std::vector<uint8_t> row_;
};

} // namespace platform
