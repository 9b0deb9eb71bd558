#pragma once

#include "payment/AudioReaderSDK/contactless/RC663Link.h"
#include "payment/AudioReaderSDK/contactless/RFCardSlot.h"
#include "payment/AudioReaderSDK/contactless/RFHooks.h"

#include <array>
#include <cstdint>
#include <mutex>

namespace payment::rc663 {

inline constexpr int kReceiveCapacity = 260;
inline constexpr int kMaxPacketData = 972;
inline constexpr int kMaxSelectIdentifier = 10;
inline constexpr int kMaxRememberedIdentifier = 16;

// The library's process-wide state. The reader's audio thread (controller data inside a reply)
// and a caller's thread (a waiting exchange) can meet on it, so every access holds the lock, and
// no hook is ever called with the lock held: a hook's answer comes back in through
// rc663DataAvailable on the same thread.
struct LibraryState {
    RFHooks hooks;
    std::array<uint8_t, kReceiveCapacity> receive{};
    int receiveCount = 0;
    std::array<uint8_t, kRFReplyCapacity> reply{};
    int replyLength = 0;
    std::array<RFCardSlot, kRFSlotCount> slots{};
    int nextSlot = 0;
    RFCardCommandFunction cardCommand = nullptr;
    int detectionMask = 0;
    int detectionPeriod = 0;
    std::array<uint8_t, kMaxRememberedIdentifier> rememberedIdentifier{};
    int rememberedLength = 0;
    uint64_t rememberedTime = 0;
    int needSelect = 1;
    std::array<uint8_t, kMaxSelectIdentifier> lastSelected{};
    uint8_t blockNumber = 0;
};

LibraryState& state();
std::mutex& stateMutex();

// Runs `work` on the state under the lock; `work` must not call a hook.
template <typename Work> auto locked(Work&& work) {
    std::lock_guard<std::mutex> guard(stateMutex());
    return work(state());
}

inline bool validSlot(int slot) {
    return slot >= 0 && slot < kRFSlotCount;
}

// Back to the state of a fresh process, the hooks kept (a new reader session, and tests).
void resetLibraryState();

// The hooks, called without the lock.
int writeToController(const uint8_t* packet, int length);
void sleepFor(unsigned ms);
uint64_t tickCount();
void reportCard(int slot);
void trace(const char* label);

} // namespace payment::rc663
