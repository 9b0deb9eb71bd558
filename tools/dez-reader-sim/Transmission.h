#pragma once

#include "platform/foundation/Bytes.h"

#include <chrono>

namespace dezsim {

// Bytes the reader puts on its transport, after a pause of its own (real time: a slow reader
// as a person sees it, not a time-out under test).
struct Transmission {
    platform::Bytes bytes;
    std::chrono::milliseconds delay{0};
};

} // namespace dezsim
