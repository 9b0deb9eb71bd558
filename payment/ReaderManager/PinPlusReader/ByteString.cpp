/*
 * Turns byte strings into text for display and reads 16-bit numbers out of them. The hex forms
 * share one helper and differ in digit case, grouping and how much they reveal.
 */
#include "payment/ReaderManager/PinPlusReader/ByteString.h"

#include <algorithm>

namespace payment {

namespace {

constexpr const char* upperDigits = "0123456789ABCDEF";
constexpr const char* lowerDigits = "0123456789abcdef";

std::string hexWithDigits(const uint8_t* data, size_t size, const char* digits) {
    std::string out;
    out.reserve(size * 2);
    for (size_t i = 0; i < size; ++i) {
        // The high half comes first, so 0x0A gives "0A" with its leading zero.
        out += digits[data[i] >> 4];
        out += digits[data[i] & 0x0F];
    }
    return out;
}

} // namespace

std::string hexDescription(const platform::Bytes& bytes) {
    return hexWithDigits(bytes.data(), bytes.size(), upperDigits);
}

std::string lowerCaseHex(const platform::Bytes& bytes) {
    return hexWithDigits(bytes.data(), bytes.size(), lowerDigits);
}

uint16_t bigEndianUInt16At(const platform::Bytes& bytes, size_t offset) {
    // The offset is tested first because the unsigned subtraction would otherwise wrap. Too few
    // bytes give 0, just as two stored zero bytes do.
    if (offset > bytes.size() || bytes.size() - offset < 2) {
        return 0;
    }
    return static_cast<uint16_t>(bytes[offset] << 8 | bytes[offset + 1]);
}

std::string maskedHex(const platform::Bytes& bytes, size_t visible) {
    // Three bytes AB CD EF with one visible give "AB<2 bytes masked>".
    size_t shown = std::min(visible, bytes.size());
    std::string out = hexWithDigits(bytes.data(), shown, upperDigits);
    if (shown < bytes.size()) {
        out += "<" + std::to_string(bytes.size() - shown) + " bytes masked>";
    }
    return out;
}

std::string debugDescription(const platform::Bytes& bytes) {
    std::string out = "<";
    for (size_t at = 0; at < bytes.size(); at += 4) {
        if (at > 0) {
            out += ' ';
        }
        // The last group may be short: bytes 1 to 5 give "<01020304 05>".
        out +=
            hexWithDigits(bytes.data() + at, std::min<size_t>(4, bytes.size() - at), lowerDigits);
    }
    return out + ">";
}

std::string asciiText(const uint8_t* data, size_t size) {
    std::string out;
    for (size_t i = 0; i < size; ++i) {
        // Bytes from 0x80 up become '?'; control characters pass through unchanged.
        out += data[i] < 0x80 ? static_cast<char>(data[i]) : '?';
    }
    return out;
}

} // namespace payment
