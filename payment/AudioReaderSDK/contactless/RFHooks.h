#pragma once

#include <cstdint>
#include <functional>

namespace payment {

// The five functions through which the contactless card library reaches the reader. The reader
// object installs them; tests install their own, so the library runs against a simulated
// controller without a reader.
struct RFHooks {
    // Sends one controller packet as RF transmit; 0 or the transport's status. The controller's
    // answer has gone through rc663DataAvailable before it returns.
    std::function<int(const uint8_t* packet, int length)> rc663Write;
    // Blocks the calling thread for `ms` milliseconds.
    std::function<void(unsigned ms)> rfSleep;
    // A trace point; its label never carries card data and its hook produces no output.
    std::function<void(const char* label, const uint8_t* data, int length)> rfDbgData;
    // Milliseconds of the clock that the library's time-outs and the removal watch count on.
    std::function<uint64_t()> rfGetTickCount;
    // A new card was detected and stored in `slot`.
    std::function<void(int slot)> rfCardDetected;
};

// Installs the hooks for the whole process; a hook left empty does nothing (a write then fails
// with a time-out, the clock stands at 0).
void rfSetHooks(RFHooks hooks);

} // namespace payment
