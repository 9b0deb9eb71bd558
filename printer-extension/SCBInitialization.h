#pragma once

#include "platform/foundation/Bytes.h"

#include <cstdint>

// Resets the printer to its power-on settings. The type is accepted for every language and used
// by none.
class SCBInitialization {
public:
    static void appendOnyx(platform::Bytes& commands, uint64_t type);
    static void appendOnyxGraphic(platform::Bytes& commands, uint64_t type);
    static void appendEscPos(platform::Bytes& commands, uint64_t type);
    static void appendEscPosMobile(platform::Bytes& commands, uint64_t type);
};
