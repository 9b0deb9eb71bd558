#pragma once

#include <string>
#include <string_view>

namespace platform {

// Text that came from outside the program (the page, a device, a server, a file) as the console
// may show it: nothing in it can start a line of its own, move the cursor or hide what follows.
// Control characters, line and paragraph separators, direction overrides, backslashes, double
// quotes and bytes that are not UTF-8 are written as escapes; past the first 200 bytes the
// text is cut, and its whole length is given.

// In double quotes: "Total 12.50", or "xxx..." (1048576 bytes).
std::string quotedForConsole(std::string_view outside);
// The same without the quotes, for a value that stands in a sentence: A17, or xxx... (N bytes).
std::string escapedForConsole(std::string_view outside);

} // namespace platform
