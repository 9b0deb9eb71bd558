/*
 * Feeds one channel of the input to the receiver and queues each finished message until another
 * thread takes it. written_ and taken_ count upwards: their difference is the number waiting, and
 * each modulo kSlots picks the slot.
 */
#include "payment/ReaderManager/PinPlusReader/transports/audio/KLVManchesterDecoder.h"

#include <algorithm>

namespace payment {

KLVManchesterDecoder::KLVManchesterDecoder(std::function<void()> signal)
    : signal_(std::move(signal)),
      receiver_([this](const uint8_t* bytes, size_t length) { store(bytes, length); }) {}

void KLVManchesterDecoder::process(std::span<const float> stereo) {
    receiver_.process(stereo.data(), stereo.size() / 2, 2);
}

void KLVManchesterDecoder::store(const uint8_t* bytes, size_t length) {
    size_t written = written_.load(std::memory_order_relaxed);
    // With written_ at 6 and taken_ at 2 all four slots are in use, so the new message is dropped
    // and the older ones stay intact.
    if (written - taken_.load(std::memory_order_acquire) >= kSlots) {
        dropped_.fetch_add(1);
        return;
    }
    Slot& slot = slots_[written % kSlots];
    std::copy_n(bytes, length, slot.bytes.begin());
    slot.length = length;
    written_.store(written + 1, std::memory_order_release);
    if (signal_) {
        signal_();
    }
}

std::optional<platform::Bytes> KLVManchesterDecoder::takeMessage() {
    size_t taken = taken_.load(std::memory_order_relaxed);
    if (taken == written_.load(std::memory_order_acquire)) {
        return std::nullopt;
    }
    const Slot& slot = slots_[taken % kSlots];
    platform::Bytes message(slot.bytes.begin(), slot.bytes.begin() + slot.length);
    // The slot is given back after its bytes are copied; the release pairs with the acquire in
    // store(), which may then overwrite it.
    taken_.store(taken + 1, std::memory_order_release);
    return message;
}

} // namespace payment
