#pragma once

#include "platform/foundation/Bytes.h"

#include <string>

namespace payment {

// A scanned code as ASCII text: each byte outside ASCII becomes "?", so the text has as many
// characters as the code has bytes.
inline std::string barcodeText(const platform::Bytes& code) {
    std::string text;
    text.reserve(code.size());
    for (uint8_t byte : code) {
        text.push_back(byte < 0x80 ? static_cast<char>(byte) : '?');
    }
    return text;
}

} // namespace payment
