#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

// One picture from a frame source. Rows are `stride` bytes apart, which may be more than
// width × bytes per pixel (GStreamer pads rows to four bytes).
struct VideoFrame {
    enum class Format {
        Gray8, // one byte of luminance per pixel
        RGB24, // three bytes per pixel: red, green, blue
    };

    Format format = Format::Gray8;
    int width = 0;
    int height = 0;
    int stride = 0;
    std::vector<uint8_t> pixels;

    static int bytesPerPixel(Format format) { return format == Format::Gray8 ? 1 : 3; }
    // True when the pixel buffer holds every row the sizes promise.
    bool isWellFormed() const {
        return width > 0 && height > 0 && stride >= width * bytesPerPixel(format) &&
               pixels.size() >= static_cast<std::size_t>(stride) * static_cast<std::size_t>(height);
    }
};

} // namespace platform
