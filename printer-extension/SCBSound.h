/*
 * Defines the buzzer channels and the appenders that encode a channel and repeat count for each
 * command language.
 */
#pragma once

#include "platform/foundation/Bytes.h"

#include <cstdint>

// These values index the circuit table, so they must stay zero-based.
enum SCBSoundChannel : int64_t {
    SCBSoundChannelNo1 = 0,
    SCBSoundChannelNo2 = 1,
};

// Drives an external buzzer.
class SCBSound {
public:
    static void appendOnyx(platform::Bytes& commands, int64_t channel, int64_t repeat);
    static void appendEscPos(platform::Bytes& commands, int64_t channel, int64_t repeat);
    static void appendEscPosMobile(platform::Bytes& commands, int64_t channel, int64_t repeat);
};
