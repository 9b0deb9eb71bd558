#pragma once

#include <string>
#include <string_view>

namespace payment {

// The text without its diacritics ("é" becomes "e"), for displays that show only plain letters.
// Malformed UTF-8 is repaired first.
std::string foldingDiacritics(std::string_view text);

} // namespace payment
