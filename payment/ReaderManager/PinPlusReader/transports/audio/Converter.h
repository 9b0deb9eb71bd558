#pragma once

#include "platform/foundation/Bytes.h"
#include "platform/foundation/Result.h"

#include <string>
#include <string_view>

namespace payment {

// The digit codes of the Sonavex modem, least significant digit first: the phone sends three
// octal digits a byte, the reader answers with four base-4 digits a byte.
class Converter {
public:
    static std::string bytesToInv3Hex(const platform::Bytes& bytes);
    // A length that is not a multiple of 3 is an error, never a partial result.
    static platform::Result<platform::Bytes> Inv3HexToBytes(std::string_view digits);
    // A length that is not a multiple of 4 is an error, never a partial result.
    static platform::Result<platform::Bytes> Inv4HexToBytes(std::string_view digits);
    // Eight characters 0 or 1, most significant bit first.
    static std::string printbits(uint8_t byte);
    // Each byte's bits followed by a blank.
    static std::string printbitsWithNSData(const platform::Bytes& bytes);
};

} // namespace payment
