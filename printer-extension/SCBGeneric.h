#pragma once

#include "platform/foundation/Bytes.h"

#include <cstdint>

// Plain appends of caller bytes, unchanged. Header-only for the same reason as the control bytes.
class SCBGeneric {
public:
    static void appendByte(platform::Bytes& commands, uint8_t byte) { commands.push_back(byte); }
    static void appendData(platform::Bytes& commands, const platform::Bytes& otherData) {
        commands.insert(commands.end(), otherData.begin(), otherData.end());
    }
};
