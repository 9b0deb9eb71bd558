#pragma once

#include <cstddef>
#include <cstdint>

namespace printerport {

// One frame a onyx printer sends on its data connection: a status of 7 to 15 bytes, and when
// bit 7 of its second byte is set a big-endian length and that many extension bytes, which may
// carry a ":B" data block for the host.
struct OnyxFrame {
    enum State { Incomplete, Invalid, Complete };
    State state = Incomplete;
    size_t statusLength = 0;
    size_t frameLength = 0;
    bool hasData = false;
    size_t dataOffset = 0;
    size_t dataLength = 0;
};

// Looks at the start of the received bytes; never reads past `length`.
OnyxFrame parseOnyxFrame(const uint8_t* bytes, size_t length);

} // namespace printerport
