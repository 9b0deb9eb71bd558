#pragma once

#include "platform/graphics/PixelRows.h"

#include <cstdint>
#include <vector>

namespace pngtest {

// A picture's rows from memory, handed out one after another like a decoder's.
class MemoryRows : public platform::PixelRows {
public:
    MemoryRows(platform::PixelFormat format, int64_t width, std::vector<uint8_t> data)
        : format_(format), width_(width), data_(std::move(data)),
          rowBytes_(width_ * platform::bytesPerPixel(format_)),
          rows_(static_cast<int64_t>(data_.size()) / rowBytes_) {}
    int64_t width() const override { return width_; }
    int64_t height() const override { return rows_; }
    platform::PixelFormat format() const override { return format_; }
    const uint8_t* nextRow() override {
        return next_ < rows_ ? data_.data() + next_++ * rowBytes_ : nullptr;
    }
    // Starts again from the top.
    void rewind() { next_ = 0; }

private:
    platform::PixelFormat format_;
    int64_t width_;
    std::vector<uint8_t> data_;
    int64_t rowBytes_;
    int64_t rows_;
    int64_t next_ = 0;
};

} // namespace pngtest
