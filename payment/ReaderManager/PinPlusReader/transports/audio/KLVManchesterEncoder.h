#pragma once

#include "payment/ReaderManager/PinPlusReader/transports/audio/KLVManchesterTransmitter.h"
#include "platform/foundation/Bytes.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <span>

namespace payment {

// The Manchester modem's output channel. Messages come from the link layer's thread and are
// handed to the audio thread through a one-message mailbox, so that rendering never waits on a
// lock or allocates.
class KLVManchesterEncoder {
public:
    KLVManchesterEncoder(float sampleRate, float frequency);

    // The bit rate in bits per second; it takes effect with the next message.
    void setFrequency(float frequency);
    float frequency() const { return frequency_.load(); }
    float sampleRate() const { return sampleRate_; }
    int samplesPerBit() const;

    // False when the message is too long for the modem, or a transmission has passed its
    // first byte. A message still in its preamble or first byte is replaced.
    bool sendData(const platform::Bytes& data);

    // Audio thread: fills interleaved stereo frames; true when the transmission reached its
    // last bit in them.
    bool render(std::span<float> stereo);

    // A message waits in the mailbox or is on the line.
    bool isSending() const { return mailboxState_.load() != Empty || transmitting_.load(); }

    std::atomic<bool> channelIsMuted{false};
    std::atomic<bool> channelIsPlaying{true};
    std::atomic<float> pan{0};
    std::atomic<float> volume{1};

private:
    enum MailboxState { Empty, Writing, Full, Taking };

    void takeMailbox();
    void mix(std::span<float> stereo, size_t offset, size_t frames);

    KLVManchesterTransmitter transmitter_;
    std::atomic<float> frequency_;
    const float sampleRate_;

    std::array<uint8_t, KLVManchesterTransmitter::kBufferSize> mailbox_{};
    size_t mailboxLength_ = 0;
    std::atomic<int> mailboxState_{Empty};
    std::atomic<bool> passedFirstByte_{false};
    std::atomic<bool> transmitting_{false};

    std::array<float, 512> scratch_{};
};

} // namespace payment
