/*
 * Turns bytes into spaced uppercase hexadecimal and back. The parser reads what hexString()
 * writes, and on bad input returns the bytes completed so far without reporting an error.
 */
#include "platform/foundation/Bytes.h"

#include <cctype>

namespace platform {

std::string hexString(const Bytes& bytes) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 3);
    for (uint8_t b : bytes) {
        if (!out.empty()) {
            out += ' ';
        }
        out += digits[b >> 4];
        out += digits[b & 0x0F];
    }
    return out;
}

int hexDigitValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

Bytes bytesFromHex(std::string_view hex) {
    Bytes out;
    // The digit still waiting for its partner, or -1 for none. In "1B 4" the 4 never gets one, so
    // only the byte 1B is returned; "1 B" still gives 1B.
    int high = -1;
    for (char c : hex) {
        if (std::isspace(static_cast<unsigned char>(c))) {
            continue;
        }
        int v = hexDigitValue(c);
        if (v < 0) {
            break;
        }
        if (high < 0) {
            high = v;
        } else {
            out.push_back(static_cast<uint8_t>(high << 4 | v));
            high = -1;
        }
    }
    return out;
}

} // namespace platform
