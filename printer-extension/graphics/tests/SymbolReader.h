#pragma once

// The reader hands its text out as UTF-8.
#ifndef ZX_USE_UTF8
#define ZX_USE_UTF8
#endif

#include "platform/foundation/Bytes.h"
#include "printer-extension/graphics/tests/RasterDecoder.h"

#include <ZXing/ReadBarcode.h>
#include <vector>

// An independent reader (zxing-cpp) for the symbols a printer double prints: the picture's dots
// on a white margin, read with every effort.
namespace symbolreader {

std::vector<ZXing::Result> read(const rasterdecoder::Picture& picture,
                                ZXing::BarcodeFormats formats);

// The raster-graphics rows of `commands` read back.
std::vector<ZXing::Result> readOnyxGraphic(const platform::Bytes& commands,
                                           ZXing::BarcodeFormats formats);

// The bytes of the one symbol found, else a text saying how many were found.
platform::Bytes onlyBytes(const std::vector<ZXing::Result>& results);

} // namespace symbolreader
