#pragma once

#include <string>
#include <string_view>

namespace payment {

// Keyword strings of the back end (screen types, actions, static screen names) are plain ASCII
// and compared after lower-casing; other bytes pass unchanged so UTF-8 text is never split.
std::string asciiLowercased(std::string_view text);

} // namespace payment
