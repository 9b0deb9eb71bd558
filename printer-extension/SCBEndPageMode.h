#pragma once

#include "platform/foundation/Bytes.h"

// Prints the page and leaves page mode.
class SCBEndPageMode {
public:
    static void appendOnyx(platform::Bytes& commands);
    static void appendOnyxGraphic(platform::Bytes& commands);
    static void appendEscPos(platform::Bytes& commands);
    static void appendOnyxDotImpact(platform::Bytes& commands);
};
