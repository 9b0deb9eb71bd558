#pragma once

#include "platform/foundation/Bytes.h"
#include "platform/foundation/Result.h"
#include "platform/graphics/PixelRows.h"

#include <memory>
#include <vector>

namespace platform {

// A PNG held in memory, decoded one row at a time straight into the layout the printer's
// converter reads: grey pictures without transparency stay one byte a pixel (Grey8); all others
// become premultiplied ARGB32 words, rounded as cairo's own PNG reader rounds them, so the same
// file gives the same pixels either way. Palettes and low bit depths are expanded, 16-bit
// samples cut to 8. Only the bytes and one row live at a time (interlaced files are the
// exception: their passes need the whole picture).
class PngRows : public PixelRows {
public:
    // Reads the header; an error when the bytes are no PNG.
    static Result<std::unique_ptr<PngRows>> open(Bytes png);
    ~PngRows() override;
    PngRows(const PngRows&) = delete;
    PngRows& operator=(const PngRows&) = delete;

    int64_t width() const override { return width_; }
    int64_t height() const override { return height_; }
    PixelFormat format() const override { return format_; }
    const uint8_t* nextRow() override;
    // Whether the rows broke off (damaged or truncated data).
    bool failed() const { return failed_; }

    struct Decoder; // libpng's state and the read position

private:
    explicit PngRows(Bytes png);
    bool readHeader();
    bool readAll();

    Bytes png_;
    std::unique_ptr<Decoder> decoder_;
    int64_t width_ = 0;
    int64_t height_ = 0;
    PixelFormat format_ = PixelFormat::Argb32;
    bool premultiply_ = false;
    bool interlaced_ = false;
    bool failed_ = false;
    int64_t next_ = 0;
    std::vector<uint8_t> rows_; // one row, or every row of an interlaced file
};

} // namespace platform
