#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace platform {

// What the console shows for a message written at `when`: each of its lines begins with the
// local wall-clock time to the millisecond ("12:04:31.207 "), and ends in a newline.
std::string consoleText(std::chrono::system_clock::time_point when, std::string_view message);

} // namespace platform
