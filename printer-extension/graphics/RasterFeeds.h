#pragma once

#include "platform/foundation/Bytes.h"

#include <cstdint>

namespace raster {

// Sends `dots` of blank paper as `prefix` n commands of at most 255 dots each (ESC I, ESC J).
void appendDotFeeds(platform::Bytes& out, int64_t dots, uint8_t prefix0, uint8_t prefix1);

// The raster-graphics feed ESC * r Y ddd NUL, at most 100 rows a command.
void appendRasterGraphicsFeeds(platform::Bytes& out, int64_t rows);

} // namespace raster
