#pragma once

#include <cstdint>

namespace platform {

// How the pixels of one row lie in memory.
enum class PixelFormat {
    // 32-bit words 0xAARRGGBB in native byte order, colour premultiplied by alpha (cairo's ARGB32).
    Argb32,
    // As Argb32 with the top byte unused: every pixel is opaque (cairo's RGB24).
    Rgb24,
    // One byte per pixel, 0 black to 255 white, every pixel opaque.
    Grey8,
};

inline int64_t bytesPerPixel(PixelFormat format) {
    return format == PixelFormat::Grey8 ? 1 : 4;
}

// A picture handed over one row at a time from the top, so a tall one never has to be held whole.
class PixelRows {
public:
    virtual ~PixelRows() = default;
    virtual int64_t width() const = 0;
    virtual int64_t height() const = 0;
    virtual PixelFormat format() const = 0;
    // The next row (the first call gives row 0), valid until the next call; null once the rows
    // cannot be read any further (a damaged file), and every call after that is null too.
    virtual const uint8_t* nextRow() = 0;
};

} // namespace platform
