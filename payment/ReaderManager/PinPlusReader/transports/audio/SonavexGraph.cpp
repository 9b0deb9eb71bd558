/*
 * Connects the audio callbacks to the transmitter and receiver objects and carries their output to
 * another thread. On the audio thread render and process run the objects, whose lines and symbols
 * go into two fixed rings without locks or allocation; a semaphore then wakes the delivery thread,
 * which empties the rings into the Receiver. Each ring relies on having one writer at a time and
 * one reader.
 */
#include "payment/ReaderManager/PinPlusReader/transports/audio/SonavexGraph.h"

#include "payment/ReaderManager/PinPlusReader/KLVReaderError.h"

#include <algorithm>

namespace payment {

SonavexGraph::SonavexGraph(Receiver& receiver)
    : receiver_(receiver), thread_([this] { deliver(); }) {}

SonavexGraph::~SonavexGraph() {
    // The flag is set before the release, so the woken thread sees it and leaves; what still waits
    // in the rings may go undelivered.
    stopping_ = true;
    signal_.release();
    thread_.join();
}

platform::Result<void> SonavexGraph::dsp(float sampleRate, size_t framesPerBlock) {
    send_.dsp(sampleRate);
    if (!receive_.dsp(sampleRate, framesPerBlock, *this)) {
        return platform::Error(kKLVReaderDomainIdentifier, KLVReaderErrorTransportFailure,
                               signalPostText(SignalPost::VectorTooLarge, 0));
    }
    return {};
}

platform::Result<void> SonavexGraph::messageToEncode(std::string_view digits) {
    return send_.setMessage(digits);
}

void SonavexGraph::render(std::span<float> stereo) {
    size_t frames = stereo.size() / 2;
    send_.perform(stereo.data(), frames, 2, *this);
    for (size_t frame = 0; frame < frames; ++frame) {
        stereo[2 * frame + 1] = stereo[2 * frame];
    }
}

void SonavexGraph::process(std::span<const float> stereo) {
    receive_.perform(stereo.data(), stereo.size() / 2, 2, *this);
}

bool SonavexGraph::isIdle() const {
    return !send_.isSending() && symbolsWritten_.load() == symbolsRead_.load() &&
           postsWritten_.load() == postsRead_.load() && delivering_.load() == 0;
}

void SonavexGraph::post(SignalPost post, char symbol) {
    size_t written = postsWritten_.load(std::memory_order_relaxed);
    // The counters only grow, so their difference is the number of unread entries: with 64 written
    // and none read, the next line is counted as dropped, because the audio thread must not wait.
    if (written - postsRead_.load(std::memory_order_acquire) >= kPostSlots) {
        dropped_.fetch_add(1);
        return;
    }
    posts_[written % kPostSlots] = {post, symbol};
    postsWritten_.store(written + 1, std::memory_order_release);
    signal_.release();
}

void SonavexGraph::symbol(const char* digits, size_t length) {
    size_t written = symbolsWritten_.load(std::memory_order_relaxed);
    if (written - symbolsRead_.load(std::memory_order_acquire) >= kSymbolSlots) {
        dropped_.fetch_add(1);
        return;
    }
    SymbolSlot& slot = symbols_[written % kSymbolSlots];
    length = std::min(length, slot.digits.size());
    std::copy_n(digits, length, slot.digits.begin());
    slot.length = length;
    // Stored last, with release, so the reader never sees the new count before the slot's
    // contents.
    symbolsWritten_.store(written + 1, std::memory_order_release);
    signal_.release();
}

void SonavexGraph::deliver() {
    while (true) {
        signal_.acquire();
        if (stopping_) {
            return;
        }
        while (deliverOne()) {
        }
    }
}

bool SonavexGraph::deliverOne() {
    // Raised before the read counters move, so isIdle does not take emptied rings for idleness
    // while a receiver call is still running.
    delivering_.fetch_add(1);
    bool delivered = false;
    size_t read = postsRead_.load(std::memory_order_relaxed);
    if (read != postsWritten_.load(std::memory_order_acquire)) {
        PostSlot slot = posts_[read % kPostSlots];
        postsRead_.store(read + 1, std::memory_order_release);
        receiver_.receivePrint(signalPostText(slot.post, slot.symbol));
        delivered = true;
    }
    read = symbolsRead_.load(std::memory_order_relaxed);
    if (read != symbolsWritten_.load(std::memory_order_acquire)) {
        const SymbolSlot& slot = symbols_[read % kSymbolSlots];
        // Copied out before the read counter moves, because the writer may then reuse the slot.
        std::string digits(slot.digits.data(), slot.length);
        symbolsRead_.store(read + 1, std::memory_order_release);
        receiver_.receiveSymbol(digits);
        delivered = true;
    }
    delivering_.fetch_sub(1);
    return delivered;
}

} // namespace payment
