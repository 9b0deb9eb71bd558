#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

using Bytes = std::vector<uint8_t>;

inline Bytes bytesOf(std::string_view text) {
    return Bytes(text.begin(), text.end());
}
inline std::string textOf(const Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// "1B 40 0A" style, for test messages and console lines.
std::string hexString(const Bytes& bytes);

// The value of one hexadecimal digit, either case; -1 for any other character.
int hexDigitValue(char c);

// Parses "1B 40 0A" or "1b400a"; whitespace is ignored. A stray odd digit or a non-hex
// character ends the parse there.
Bytes bytesFromHex(std::string_view hex);

} // namespace platform
