#pragma once

#include "platform/foundation/Bytes.h"

#include <array>
#include <cstdint>
#include <functional>

// PNG files of every colour type, bit depth and interlace, written with libpng for the readers'
// tests.
namespace pngtest {

struct Kind {
    const char* name;
    int colourType; // PNG_COLOR_TYPE_*
    int depth;
    bool interlaced = false;
    bool transparentEntry = false; // a tRNS chunk: palette entry 3, or grey / colour value 0
};

using Rgba = std::array<uint8_t, 4>;

// `pixel(x, y)` gives straight (not premultiplied) red, green, blue, alpha; grey files take red,
// palette files use red % 4 as the index into a fixed four-colour palette.
platform::Bytes write(int width, int height, const Kind& kind,
                      const std::function<Rgba(int, int)>& pixel);

} // namespace pngtest
