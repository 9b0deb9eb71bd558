#pragma once

#include "platform/foundation/Bytes.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The byte sequences the generic printer kit sends. Each function returns the pieces of one
// request in order; each piece is one write on the link.
namespace escpos {

using platform::Bytes;
using Pieces = std::vector<Bytes>;

inline const Bytes kLineFeed = {0x0A};
inline const Bytes kFeed40 = {0x1B, 0x4A, 0x28};
inline const Bytes kCut = {0x1D, 0x56, 0x42, 0x5A};
inline const Bytes kBeep = {0x1B, 0x42, 0x03, 0x03};
inline const Bytes kDrawerPulse = {0x1B, 0x70, 0x00, 0x40, 0x50};
inline const Bytes kDoubleHeightOn = {0x1B, 0x21, 0x10};
inline const Bytes kPrintModeNormal = {0x1B, 0x21, 0x00};
inline const Bytes kSelfTest = {0x1F, 0x11, 0x04};

// Text in GB 18030, in pieces of at most 20 characters, then line feed and feed 40.
Pieces textPieces(std::string_view utf8);
// "1b 40 0" → 1B 40: spaces removed, pairs of hexadecimal digits, a final single digit ignored.
Bytes hexBytes(std::string_view text);
Pieces barcodePieces(std::string_view data, int32_t type);
Pieces qrCodePieces(std::string_view utf8);
Bytes fontSizeMultiple(long multiple);
// One raster row: 1D 76 30 00 k 00 01 00 and the row's k bytes.
Bytes rasterRow(const Bytes& row);
// The test page; `chinese` when the user's first language is simplified Chinese (China). The
// second group follows a short pause.
Pieces testPageGreeting(bool chinese);
Pieces testPageBody(bool chinese);

} // namespace escpos
