/*
 * Declares one stateless appender per command language, each reducing the same on/off flag to that
 * language's own bytes.
 */
#pragma once

#include "platform/foundation/Bytes.h"

// Underlined printing on or off.
class SCBUnderLine {
public:
    static void appendOnyx(platform::Bytes& commands, bool underLine);
    static void appendOnyxGraphic(platform::Bytes& commands, bool underLine);
    static void appendEscPos(platform::Bytes& commands, bool underLine);
    static void appendEscPosMobile(platform::Bytes& commands, bool underLine);
};
