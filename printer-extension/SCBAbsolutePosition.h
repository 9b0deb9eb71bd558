#pragma once

#include "platform/foundation/Bytes.h"

#include <cstdint>

// Moves the print position to a dot column from the left margin (0..1024).
class SCBAbsolutePosition {
public:
    static void appendOnyx(platform::Bytes& commands, int64_t position);
    static void appendOnyxGraphic(platform::Bytes& commands, int64_t position);
    static void appendEscPos(platform::Bytes& commands, int64_t position);
};
