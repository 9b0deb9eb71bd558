#pragma once

#include <string_view>

namespace platform {

// The one console line writer of the program. Card data, PINs, keys, passwords and tokens must
// never be passed to it.
void log(std::string_view message);

// Lets tests see what was written; an empty function restores plain console output.
using LogSink = void (*)(std::string_view);
void setLogSink(LogSink sink);

} // namespace platform
