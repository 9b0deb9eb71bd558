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

// The 32-bit number at `bytes`, most significant byte first, as devices send it. The caller
// has checked that four bytes are there.
inline uint32_t bigEndian32(const uint8_t* bytes) {
    return static_cast<uint32_t>(bytes[0]) << 24 | static_cast<uint32_t>(bytes[1]) << 16 |
           static_cast<uint32_t>(bytes[2]) << 8 | bytes[3];
}

// "1B 40 0A" style, for test messages and console lines.
std::string hexString(const Bytes& bytes);

// The value of one hexadecimal digit, either case; -1 for any other character.
int hexDigitValue(char c);

// Parses "1B 40 0A" or "1b400a"; whitespace is ignored. A stray odd digit or a non-hex
// character ends the parse there.
Bytes bytesFromHex(std::string_view hex);

} // namespace platform
