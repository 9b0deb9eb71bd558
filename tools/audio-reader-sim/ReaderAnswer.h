#pragma once

#include "platform/foundation/Bytes.h"

#include <cstdint>
#include <utility>

namespace ascsim {

// The reader's own status for success; the host reads it as 100.
constexpr uint8_t kStatusSuccess = 0;

// What the reader answers to one command: its status byte and the reply data. A silent answer
// plays nothing now; a test that holds such a command plays the reply later with
// AudioReaderSim::transmit, as a reader does when it answers once a card arrives.
struct Answer {
    uint8_t status = kStatusSuccess;
    platform::Bytes data;
    bool silent = false;
};

inline Answer ok(platform::Bytes data = {}) {
    return {kStatusSuccess, std::move(data), false};
}

inline Answer refused(uint8_t status) {
    return {status, {}, false};
}

inline Answer silence() {
    return {kStatusSuccess, {}, true};
}

} // namespace ascsim
