/*
 * Declares stateless appenders that add feed bytes to a buffer the caller owns, with overloads
 * that separate the single feed from the counted one.
 */
#pragma once

#include "platform/foundation/Bytes.h"

#include <cstdint>

// One line feed, or a feed of several lines.
class SCBLineFeed {
public:
    static void appendOnyx(platform::Bytes& commands);
    static void appendOnyxGraphic(platform::Bytes& commands);
    static void appendEscPos(platform::Bytes& commands);
    static void appendOnyx(platform::Bytes& commands, int64_t line);
    static void appendOnyxGraphic(platform::Bytes& commands, int64_t line);
    static void appendEscPos(platform::Bytes& commands, int64_t line);
};
