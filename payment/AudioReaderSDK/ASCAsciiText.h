#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace payment {

// Appends the reader's ASCII text to `text` as UTF-8, writing straight into the caller's string
// so that no temporary copy of card data is left behind. A byte of 0x80 or more is not ASCII
// and has no agreed meaning, so it becomes U+FFFD rather than an invalid UTF-8 sequence.
void appendAsciiText(std::span<const uint8_t> bytes, std::string& text);

} // namespace payment
