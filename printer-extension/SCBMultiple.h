/*
 * Declares stateless appenders that take the magnification as plain factors, where 1 means normal
 * size; converting them to command bytes is left to the implementation.
 */
#pragma once

#include "platform/foundation/Bytes.h"

#include <cstdint>

// Character width and height magnification.
class SCBMultiple {
public:
    static void appendOnyx(platform::Bytes& commands, int64_t width, int64_t height);
    static void appendOnyxGraphic(platform::Bytes& commands, int64_t width, int64_t height);
    static void appendEscPos(platform::Bytes& commands, int64_t width, int64_t height);
    static void appendOnyxDotImpact(platform::Bytes& commands, int64_t width, int64_t height);
};
