/*
 * Declares the emphasis encoders, which append a switch that affects the text sent after it.
 */
#pragma once

#include "platform/foundation/Bytes.h"

// Emphasised (bold) printing on or off.
class SCBEmphasis {
public:
    static void appendOnyx(platform::Bytes& commands, bool emphasis);
    static void appendOnyxGraphic(platform::Bytes& commands, bool emphasis);
    static void appendEscPos(platform::Bytes& commands, bool emphasis);
};
