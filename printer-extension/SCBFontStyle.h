/*
 * Declares the font types and the encoders that select one.
 */
#pragma once

#include "platform/foundation/Bytes.h"

#include <cstdint>

// Each value is an index into the encoders' two-entry tables, so a new font needs a new entry in
// both.
enum SCBFontStyleType : uint64_t {
    SCBFontStyleTypeA = 0,
    SCBFontStyleTypeB = 1,
};

// Selects the character font.
class SCBFontStyle {
public:
    static void appendOnyx(platform::Bytes& commands, uint64_t type);
    static void appendOnyxGraphic(platform::Bytes& commands, uint64_t type);
    static void appendEscPos(platform::Bytes& commands, uint64_t type);
    static void appendEscPosMobile(platform::Bytes& commands, uint64_t type);
    static void appendOnyxDotImpact(platform::Bytes& commands, uint64_t type);
};
