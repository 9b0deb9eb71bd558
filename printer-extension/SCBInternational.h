/*
 * Declares the character set encoders; the type is unsigned, and a value past the range selects
 * set 0 where a command is sent.
 */
#pragma once

#include "platform/foundation/Bytes.h"

#include <cstdint>

// Selects the international character set (0..15).
class SCBInternational {
public:
    static void appendOnyx(platform::Bytes& commands, uint64_t type);
    static void appendOnyxGraphic(platform::Bytes& commands, uint64_t type);
    static void appendEscPos(platform::Bytes& commands, uint64_t type);
    static void appendEscPosMobile(platform::Bytes& commands, uint64_t type);
};
