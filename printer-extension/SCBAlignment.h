/*
 * Declares the alignment positions and the encoders that append the matching command to a caller's
 * buffer.
 */
#pragma once

#include "platform/foundation/Bytes.h"

#include <cstdint>

// The values are indexes into the encoders' table, so renumbering one changes the byte sent.
enum SCBAlignmentPosition : int64_t {
    SCBAlignmentPositionLeft = 0,
    SCBAlignmentPositionCenter = 1,
    SCBAlignmentPositionRight = 2,
};

// Left, centred or right-aligned lines.
class SCBAlignment {
public:
    static void appendOnyx(platform::Bytes& commands, int64_t position);
    static void appendOnyxGraphic(platform::Bytes& commands, int64_t position);
    static void appendEscPos(platform::Bytes& commands, int64_t position);
};
