#pragma once

#include "platform/foundation/Bytes.h"

#include <array>
#include <cstdint>
#include <string>

namespace payment::test {

// A firmware file as the reader maker lays it out: magic, 4 spare bytes, version digits (least
// significant first), the zero-padded name, A and B, then A bytes of header extension and B
// bytes of body, each byte telling where it lies.
inline platform::Bytes firmwareFile(std::array<uint8_t, 4> digits, const std::string& name,
                                    uint32_t extension, uint32_t body) {
    platform::Bytes file(36 + extension + body, 0x00);
    file[0] = '0';
    file[1] = '0';
    file[2] = '1';
    file[3] = '1';
    file[4] = 0xA5;
    for (size_t i = 0; i < 4; ++i) {
        file[8 + i] = digits[i];
    }
    for (size_t i = 0; i < name.size() && i < 16; ++i) {
        file[12 + i] = static_cast<uint8_t>(name[i]);
    }
    for (size_t i = 0; i < 4; ++i) {
        file[28 + i] = static_cast<uint8_t>(extension >> (8 * i));
        file[32 + i] = static_cast<uint8_t>(body >> (8 * i));
    }
    for (size_t i = 36; i < file.size(); ++i) {
        file[i] = static_cast<uint8_t>(i * 7 + 3);
    }
    return file;
}

} // namespace payment::test
