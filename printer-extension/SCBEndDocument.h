/*
 * Declares the closing counterparts of the SCBBeginDocument encoders, one for each main command
 * language.
 */
#pragma once

#include "platform/foundation/Bytes.h"

// Closes a print document.
class SCBEndDocument {
public:
    static void appendOnyx(platform::Bytes& commands);
    static void appendOnyxGraphic(platform::Bytes& commands);
    static void appendEscPos(platform::Bytes& commands);
};
