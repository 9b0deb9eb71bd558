/*
 * Declares the opening sequence for each command language; the encoders take no settings, so their
 * output is fixed.
 */
#pragma once

#include "platform/foundation/Bytes.h"

// Opens a print document.
class SCBBeginDocument {
public:
    static void appendOnyx(platform::Bytes& commands);
    static void appendOnyxGraphic(platform::Bytes& commands);
    static void appendEscPos(platform::Bytes& commands);
    static void appendEscPosMobile(platform::Bytes& commands);
};
