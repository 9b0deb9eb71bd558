#pragma once

#include "platform/foundation/Bytes.h"

#include <cstdint>

enum SCBPeripheralChannel : int64_t {
    SCBPeripheralChannelNo1 = 0,
    SCBPeripheralChannelNo2 = 1,
};

// Pulses the cash drawer (or another device on the drawer port) for a time in milliseconds.
class SCBPeripheral {
public:
    static void appendOnyx(platform::Bytes& commands, int64_t channel, int64_t time);
    static void appendEscPos(platform::Bytes& commands, int64_t channel, int64_t time);
    static void appendEscPosMobile(platform::Bytes& commands, int64_t channel, int64_t time);
};
