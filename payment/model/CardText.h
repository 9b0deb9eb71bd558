#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace payment {

// Text helpers for card numbers and tracks.
std::string withoutBlanks(std::string_view text);
// Every part between separators, empty parts included ("a=" gives "a" and "").
std::vector<std::string> splitAt(std::string_view text, std::string_view separator);
// Whether the text is non-empty and holds only the digits 0 to 9.
bool isDecimalDigits(std::string_view text);

} // namespace payment
