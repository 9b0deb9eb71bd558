#pragma once

#include "platform/foundation/Bytes.h"

#include <string>
#include <string_view>
#include <vector>

namespace escpos {

// The text in GB 18030, the printers' Chinese code page. Bytes that are not UTF-8 become "?".
platform::Bytes toGb18030(std::string_view utf8);

// The text's UTF-16 code units, as the printers count characters.
std::u16string toUtf16(std::string_view utf8);

// Cuts UTF-8 text into pieces of at most `units` UTF-16 code units, on whole characters: a
// character outside the Basic Multilingual Plane (two units) never straddles two pieces.
std::vector<std::string> splitIntoUtf16Pieces(std::string_view utf8, size_t units);

} // namespace escpos
