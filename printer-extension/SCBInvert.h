/*
 * Declares the inverted printing encoders, one for each command language, with the same on/off
 * argument.
 */
#pragma once

#include "platform/foundation/Bytes.h"

// White-on-black printing on or off.
class SCBInvert {
public:
    static void appendOnyx(platform::Bytes& commands, bool invert);
    static void appendOnyxGraphic(platform::Bytes& commands, bool invert);
    static void appendEscPos(platform::Bytes& commands, bool invert);
};
