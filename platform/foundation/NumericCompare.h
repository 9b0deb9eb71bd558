#pragma once

#include <string_view>

namespace platform {

// Compares texts as people read version numbers: runs of digits compare by their value, so
// "10.10" is after "10.9"; everything else compares character by character. Result <0, 0, >0.
int numericCompare(std::string_view left, std::string_view right);

} // namespace platform
