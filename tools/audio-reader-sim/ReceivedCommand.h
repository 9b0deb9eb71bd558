#pragma once

#include "platform/foundation/Bytes.h"

#include <cstdint>

namespace ascsim {

// One command frame as the reader cut it from what it heard.
struct ReceivedCommand {
    uint8_t type = 0;
    bool toggle = false; // the host's toggle bit (0x80) in the type byte
    uint8_t subCommand = 0;
    platform::Bytes data;
    platform::Bytes frame; // the whole frame as received
    bool checksumValid = false;
};

} // namespace ascsim
