#pragma once

#include "platform/foundation/Bytes.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace payment {

// Two upper-case hexadecimal digits per byte, no separators.
std::string hexDescription(const platform::Bytes& bytes);
// The same in lower case.
std::string lowerCaseHex(const platform::Bytes& bytes);

// The big-endian 16-bit value at the offset; 0 when the two bytes are not both there.
uint16_t bigEndianUInt16At(const platform::Bytes& bytes, size_t offset);

// For descriptions and traces: the first `visible` bytes in hexadecimal, the rest only counted,
// so that protected and card bytes never reach a console in the clear.
std::string maskedHex(const platform::Bytes& bytes, size_t visible);

// Lower-case hexadecimal between angle brackets with a space after every four bytes:
// "<01020304 0506>".
std::string debugDescription(const platform::Bytes& bytes);

// The bytes as characters, with '?' for any byte outside ASCII.
std::string asciiText(const uint8_t* data, size_t size);

} // namespace payment
