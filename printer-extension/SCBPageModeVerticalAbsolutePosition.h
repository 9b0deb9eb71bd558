#pragma once

#include "platform/foundation/Bytes.h"

#include <cstdint>

// Moves the print position inside the page-mode area to a dot row.
class SCBPageModeVerticalAbsolutePosition {
public:
    static void appendOnyx(platform::Bytes& commands, int64_t position);
    static void appendOnyxGraphic(platform::Bytes& commands, int64_t position);
    static void appendEscPos(platform::Bytes& commands, int64_t position);
    static void appendOnyxDotImpact(platform::Bytes& commands, int64_t position);
};
