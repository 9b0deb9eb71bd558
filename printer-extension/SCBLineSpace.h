/*
 * Offers one stateless appender per command language, all with the same parameters, so a caller
 * can switch language without converting the spacing first.
 */
#pragma once

#include "platform/foundation/Bytes.h"

#include <cstdint>

// Line spacing in dots.
class SCBLineSpace {
public:
    static void appendOnyx(platform::Bytes& commands, int64_t lineSpace);
    static void appendOnyxGraphic(platform::Bytes& commands, int64_t lineSpace);
    static void appendEscPos(platform::Bytes& commands, int64_t lineSpace);
    static void appendEscPosMobile(platform::Bytes& commands, int64_t lineSpace);
    static void appendOnyxDotImpact(platform::Bytes& commands, int64_t lineSpace);
};
