#pragma once

#include <string>
#include <string_view>

namespace payment {

// The text with A-Z turned into a-z; back-end keywords are ASCII, so other bytes (UTF-8 ones
// included) stay as they are.
std::string asciiLowercase(std::string_view text);

} // namespace payment
