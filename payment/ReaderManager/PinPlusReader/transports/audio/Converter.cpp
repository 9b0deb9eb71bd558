/*
 * Turns bytes into digit characters and back for the audio modem, and prints bytes as bits for
 * people to read. Both decoders run through one routine that takes the digits per byte and the
 * bits per digit; the octal encoder is the inverse of the three-digit form. Only a wrong length
 * makes decoding fail: characters outside the digit range are not rejected but reduced to bits.
 */
#include "payment/ReaderManager/PinPlusReader/transports/audio/Converter.h"

#include "payment/ReaderManager/PinPlusReader/KLVReaderError.h"

namespace payment {

namespace {

constexpr const char* kInvalidArgument = "NSInvalidArgumentException";

platform::Error lengthError(int multiple) {
    platform::Error error(kKLVReaderDomainIdentifier, KLVReaderErrorAudioSpeedOrDecoding,
                          "data length must be a multiple of " + std::to_string(multiple));
    error.userInfo["name"] = kInvalidArgument;
    error.userInfo["reason"] = error.description;
    return error;
}

// Digits are read as the original did: the character's value less '0', masked to the digit's
// bits; the last digit of a byte is shifted unmasked and the byte truncated.
platform::Result<platform::Bytes> digitsToBytes(std::string_view digits, size_t perByte,
                                                unsigned bits) {
    // Empty text passes this check and gives an empty result.
    if (digits.size() % perByte != 0) {
        return lengthError(static_cast<int>(perByte));
    }
    const unsigned mask = (1u << bits) - 1;
    platform::Bytes bytes;
    bytes.reserve(digits.size() / perByte);
    for (size_t i = 0; i < digits.size(); i += perByte) {
        unsigned value = 0;
        for (size_t k = 0; k < perByte; ++k) {
            auto digit = static_cast<unsigned>(static_cast<unsigned char>(digits[i + k]) - '0');
            // Digit k lands at bit bits * k. "253" in octal gives 2 + (5 << 3) + (3 << 6) = 234,
            // and "2223" in base 4 gives 2 + 8 + 32 + 192, also 234.
            value |= (k + 1 == perByte ? digit : (digit & mask)) << (bits * k);
        }
        // The cast keeps the low eight bits: a last octal digit of 7 makes 448, of which 192
        // remains.
        bytes.push_back(static_cast<uint8_t>(value));
    }
    return bytes;
}

} // namespace

std::string Converter::bytesToInv3Hex(const platform::Bytes& bytes) {
    std::string digits;
    digits.reserve(bytes.size() * 3);
    for (uint8_t byte : bytes) {
        digits.push_back(static_cast<char>('0' + (byte & 7)));
        digits.push_back(static_cast<char>('0' + ((byte >> 3) & 7)));
        // Two octal digits use up six bits, so the last digit is 0 to 3.
        digits.push_back(static_cast<char>('0' + (byte >> 6)));
    }
    return digits;
}

platform::Result<platform::Bytes> Converter::Inv3HexToBytes(std::string_view digits) {
    return digitsToBytes(digits, 3, 3);
}

platform::Result<platform::Bytes> Converter::Inv4HexToBytes(std::string_view digits) {
    return digitsToBytes(digits, 4, 2);
}

std::string Converter::printbits(uint8_t byte) {
    std::string bits;
    for (int bit = 7; bit >= 0; --bit) {
        bits.push_back((byte >> bit) & 1 ? '1' : '0');
    }
    return bits;
}

std::string Converter::printbitsWithNSData(const platform::Bytes& bytes) {
    std::string text;
    for (uint8_t byte : bytes) {
        text += printbits(byte) + " ";
    }
    return text;
}

} // namespace payment
