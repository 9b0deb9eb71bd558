#pragma once

#include "payment/ReaderManager/PinPlusReader/transports/audio/KLVManchesterReceiver.h"
#include "platform/foundation/Bytes.h"

#include <array>
#include <atomic>
#include <functional>
#include <optional>
#include <span>

namespace payment {

// The Manchester modem's input receiver. Whole messages leave the audio thread through a
// small ring of fixed buffers; `signal` (which must not block) tells the thread that takes them.
class KLVManchesterDecoder {
public:
    static constexpr size_t kSlots = 4;

    explicit KLVManchesterDecoder(std::function<void()> signal);

    // Audio thread: interleaved stereo frames; the first channel carries the reader.
    void process(std::span<const float> stereo);
    // Any one other thread: the oldest message not yet taken.
    std::optional<platform::Bytes> takeMessage();
    // Messages handed over so far.
    uint64_t receivedMessages() const { return written_.load(); }
    // Messages too long for the buffer, or arriving while the ring was full.
    uint64_t droppedMessages() const { return dropped_.load() + receiver_.droppedMessages(); }

private:
    struct Slot {
        std::array<uint8_t, KLVManchesterReceiver::kMessageCapacity> bytes{};
        size_t length = 0;
    };

    void store(const uint8_t* bytes, size_t length);

    std::function<void()> signal_;
    KLVManchesterReceiver receiver_;
    std::array<Slot, kSlots> slots_{};
    std::atomic<size_t> written_{0};
    std::atomic<size_t> taken_{0};
    std::atomic<uint64_t> dropped_{0};
};

} // namespace payment
