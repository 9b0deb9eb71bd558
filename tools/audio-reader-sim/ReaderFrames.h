#pragma once

#include "platform/foundation/Bytes.h"

#include <array>
#include <cstdint>
#include <optional>

namespace ascsim {

// The reader's statuses that its own firmware uses.
enum ReaderStatus : uint8_t {
    StatusSuccess = 0,
    StatusInvalidCommandType = 2,
    StatusInvalidCommandNumber = 3,
    StatusInvalidCommandData = 4,
};

uint16_t frameChecksum(const platform::Bytes& bytes, size_t length);
platform::Bytes responseFrame(uint8_t status, const platform::Bytes& data);
// Any frame: start byte, kind, type or status byte and sub-command byte, then length, data, CRC.
platform::Bytes frameOf(std::array<uint8_t, 4> head, const platform::Bytes& data);

} // namespace ascsim
