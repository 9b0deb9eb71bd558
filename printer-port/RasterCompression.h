#pragma once

#include "platform/foundation/Bytes.h"

#include <cstdint>
#include <optional>
#include <string>

namespace printerport {

// The compressed raster stream of portable ESC/POS printers: bands of at most 255 lines, each
// framed by ESC X 3 w n ... ESC X 2 n and run-length encoded. None unless the settings make a
// portable ESC/POS printer, and none for a width the band header cannot carry (over 255), a
// negative size or image data shorter than width x height.
std::optional<platform::Bytes> compressRasterData(int32_t width, int32_t height,
                                                  const platform::Bytes& imageData,
                                                  const std::string& portSettings);

// The run-length units of one band's bytes.
void appendRunLengthUnits(platform::Bytes& out, const uint8_t* bytes, size_t length);

} // namespace printerport
