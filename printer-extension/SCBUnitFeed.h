/*
 * Declares stateless appenders sharing one signature, so the same dot count can be passed for
 * whichever command language is in use.
 */
#pragma once

#include "platform/foundation/Bytes.h"

#include <cstdint>

// Paper feed by dots.
class SCBUnitFeed {
public:
    static void appendOnyx(platform::Bytes& commands, int64_t unit);
    static void appendOnyxGraphic(platform::Bytes& commands, int64_t unit);
    static void appendEscPos(platform::Bytes& commands, int64_t unit);
    static void appendEscPosMobile(platform::Bytes& commands, int64_t unit);
};
