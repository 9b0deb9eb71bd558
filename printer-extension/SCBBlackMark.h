#pragma once

#include "platform/foundation/Bytes.h"

#include <cstdint>

// The printer's black-mark setting: 1 and 2 select its settings '1' and '2', every other value
// selects '0'.
class SCBBlackMark {
public:
    static void appendOnyx(platform::Bytes& commands, int64_t type);
    static void appendOnyxPRNT(platform::Bytes& commands, int64_t type);
    static void appendOnyxGraphic(platform::Bytes& commands, int64_t type);
    static void appendEscPos(platform::Bytes& commands, int64_t type);
    static void appendEscPosMobile(platform::Bytes& commands, int64_t type);
};
