#pragma once

#include "platform/foundation/Bytes.h"
#include "printer-extension/graphics/tests/RasterDecoder.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The black dots a picture should print, worked out the slow, plain way: the black rule one pixel
// at a time, and error diffusion over a whole-picture error table. Tests and benchmarks hold the
// fast paths to it.
namespace referenceraster {

using Dots = std::vector<std::vector<bool>>; // [y][x]

// `word(x, y)` gives a premultiplied ARGB word (0xAARRGGBB).
Dots blackDots(int64_t width, int64_t height, const std::function<uint32_t(int64_t, int64_t)>& word,
               bool diffusion);

// Empty when the commands of `form` print exactly `dots`, else the first difference.
std::string check(const platform::Bytes& commands, rasterdecoder::Form form, const Dots& dots);

} // namespace referenceraster
