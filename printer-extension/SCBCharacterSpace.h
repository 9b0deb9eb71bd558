/*
 * Declares the character spacing encoders; a value outside the range is clamped, and the graphic
 * form appends nothing.
 */
#pragma once

#include "platform/foundation/Bytes.h"

#include <cstdint>

// Extra space between characters, in dots (0..7).
class SCBCharacterSpace {
public:
    static void appendOnyx(platform::Bytes& commands, int64_t space);
    static void appendOnyxGraphic(platform::Bytes& commands, int64_t space);
    static void appendEscPos(platform::Bytes& commands, int64_t space);
    static void appendOnyxDotImpact(platform::Bytes& commands, int64_t space);
};
