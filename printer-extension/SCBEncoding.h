#pragma once

#include "platform/foundation/Bytes.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>

// Small pieces every per-command encoder shares: clamping a signed argument into a byte range,
// looking an enumerated argument up in a fixed table, and writing numbers in the forms the
// command languages use.
class SCBEncoding {
public:
    static uint8_t clampToByte(int64_t value, int64_t low, int64_t high) {
        return static_cast<uint8_t>(std::clamp(value, low, high));
    }

    // A value the table does not hold is written as 00.
    template <size_t N> static uint8_t lookUp(const std::array<uint8_t, N>& table, uint64_t value) {
        return value < N ? table[value] : 0x00;
    }
    template <size_t N> static uint8_t lookUp(const std::array<uint8_t, N>& table, int64_t value) {
        return value >= 0 ? lookUp(table, static_cast<uint64_t>(value)) : 0x00;
    }

    static void append(platform::Bytes& commands, std::initializer_list<uint8_t> bytes) {
        commands.insert(commands.end(), bytes);
    }

    // Low byte first; the value is truncated toward zero on division, as the printers expect
    // for the 16-bit fields of their commands.
    static void appendLowHigh(platform::Bytes& commands, int64_t value) {
        commands.push_back(static_cast<uint8_t>(value % 256));
        commands.push_back(static_cast<uint8_t>((value / 256) % 256));
    }

    // ASCII decimal digits without leading zeros.
    static void appendDecimal(platform::Bytes& commands, uint64_t value) {
        const auto text = std::to_string(value);
        commands.insert(commands.end(), text.begin(), text.end());
    }
};
