/*
 * Passes messages from a sending thread to the audio thread and writes the modulated signal into
 * both stereo channels. sendData fills the mailbox; a later render call moves it into the
 * transmitter, renders in scratch-sized pieces and mixes them out with volume and pan.
 * mailboxState_ decides who may touch the mailbox: the sender while Writing, the audio thread
 * while Taking. render ends by publishing the transmitter's progress, which sendData and isSending
 * read.
 */
#include "payment/ReaderManager/PinPlusReader/transports/audio/KLVManchesterEncoder.h"

#include <algorithm>
#include <thread>

namespace payment {

KLVManchesterEncoder::KLVManchesterEncoder(float sampleRate, float frequency)
    : frequency_(frequency), sampleRate_(sampleRate) {
    transmitter_.setBitRate(frequency, sampleRate);
}

void KLVManchesterEncoder::setFrequency(float frequency) {
    frequency_.store(frequency);
}

int KLVManchesterEncoder::samplesPerBit() const {
    return KLVManchesterTransmitter::samplesPerBitFor(frequency_.load(), sampleRate_);
}

bool KLVManchesterEncoder::sendData(const platform::Bytes& data) {
    if (data.size() > KLVManchesterTransmitter::kMaxMessageLength || passedFirstByte_.load()) {
        return false;
    }
    int state = mailboxState_.load();
    while (true) {
        if (state == Writing) {
            return false; // another sender is writing; the link sends one frame at a time
        }
        if (state == Taking) {
            // The audio thread copies at most one buffer; this is never the audio thread.
            std::this_thread::yield();
            state = mailboxState_.load();
            continue;
        }
        // Winning the exchange from Empty or Full gives this thread the mailbox; from Full, the
        // waiting message is overwritten. A failed exchange reloads state, so the loop judges the
        // new value.
        if (mailboxState_.compare_exchange_weak(state, Writing)) {
            break;
        }
    }
    std::copy(data.begin(), data.end(), mailbox_.begin());
    mailboxLength_ = data.size();
    mailboxState_.store(Full);
    return true;
}

void KLVManchesterEncoder::takeMailbox() {
    // A message that slipped in while the transmission passed its first byte waits for the
    // end of that transmission rather than being lost.
    if (transmitter_.hasPassedFirstByte()) {
        return;
    }
    int expected = Full;
    if (!mailboxState_.compare_exchange_strong(expected, Taking)) {
        return;
    }
    transmitter_.setBitRate(frequency_.load(), sampleRate_);
    transmitter_.queueMessage(mailbox_.data(), mailboxLength_);
    mailboxState_.store(Empty);
}

bool KLVManchesterEncoder::render(std::span<float> stereo) {
    takeMailbox();
    bool finished = false;
    size_t frames = stereo.size() / 2;
    // A block of 1200 frames goes through the scratch buffer as 512, 512 and 176; finished stays
    // true once one piece has reported the end.
    for (size_t offset = 0; offset < frames; offset += scratch_.size()) {
        size_t count = std::min(scratch_.size(), frames - offset);
        finished = transmitter_.render(scratch_.data(), count) || finished;
        mix(stereo, offset, count);
    }
    passedFirstByte_.store(transmitter_.hasPassedFirstByte());
    transmitting_.store(transmitter_.isTransmitting());
    return finished;
}

void KLVManchesterEncoder::mix(std::span<float> stereo, size_t offset, size_t frames) {
    bool audible = channelIsPlaying.load() && !channelIsMuted.load();
    float gain = audible ? volume.load() : 0.0f;
    float balance = std::clamp(pan.load(), -1.0f, 1.0f);
    // Pan lowers the opposite side: at 0.5 the left gain is halved and the right one stays full.
    // Muting gives zero gain, yet the transmitter keeps advancing, so the transmission still ends.
    float left = gain * std::min(1.0f, 1.0f - balance);
    float right = gain * std::min(1.0f, 1.0f + balance);
    for (size_t i = 0; i < frames; ++i) {
        stereo[2 * (offset + i)] = scratch_[i] * left;
        stereo[2 * (offset + i) + 1] = scratch_[i] * right;
    }
}

} // namespace payment
