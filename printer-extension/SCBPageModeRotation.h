#pragma once

#include "platform/foundation/Bytes.h"

#include <cstdint>

// The print direction inside page mode. Rotation: 0 none, 1 a quarter turn clockwise, 2 a
// quarter turn anticlockwise, 3 a half turn.
class SCBPageModeRotation {
public:
    static void appendOnyx(platform::Bytes& commands, int64_t rotation);
    static void appendOnyxGraphic(platform::Bytes& commands, int64_t rotation);
    static void appendEscPos(platform::Bytes& commands, int64_t rotation);
    static void appendOnyxDotImpact(platform::Bytes& commands, int64_t rotation);

    // The direction byte both languages use for a rotation; 00 for an unknown one.
    static uint8_t directionByte(int64_t rotation);
};
