/*
 * Declares the page mode entry encoders for the command languages, which share one signature even
 * where a language has nothing to send.
 */
#pragma once

#include "platform/foundation/Bytes.h"
#include "printer-extension/SCBRect.h"

#include <cstdint>

// Enters page mode with a print area and a print direction.
class SCBBeginPageMode {
public:
    // The area is given in dots; fractions are dropped, not rounded.
    static void appendOnyx(platform::Bytes& commands, const SCBRect& rect, int64_t rotation);
    static void appendOnyxGraphic(platform::Bytes& commands, const SCBRect& rect, int64_t rotation);
    static void appendEscPos(platform::Bytes& commands, const SCBRect& rect, int64_t rotation);
    static void appendOnyxDotImpact(platform::Bytes& commands, const SCBRect& rect,
                                    int64_t rotation);
};
