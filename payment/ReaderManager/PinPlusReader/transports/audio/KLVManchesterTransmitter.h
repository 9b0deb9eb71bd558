#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace payment {

// The sending half of the Manchester modem as plain signal processing: it turns one queued
// message into a differential biphase waveform, one sample at a time. Every bit cell starts
// with a polarity change and a bit equal to the one before it changes again in the middle.
// Bytes go as a start bit 0, eight data bits (most significant first) and idle 1 bits; a
// message opens with a preamble of 1 bits from which the receiver measures the bit period.
// Not thread-safe: the encoder hands messages over to the audio thread that renders.
class KLVManchesterTransmitter {
public:
    static constexpr size_t kBufferSize = 2048;
    static constexpr size_t kMaxMessageLength = kBufferSize - 1;
    static constexpr int kLeadBits = 30;
    static constexpr int kByteGapBits = 2;
    static constexpr int kTailBits = 20;

    // Whole samples per bit cell for a bit rate at a sample rate, or 0 when there is none.
    static int samplesPerBitFor(float frequency, float sampleRate);

    void setBitRate(float frequency, float sampleRate);
    float frequency() const { return frequency_; }
    float sampleRate() const { return sampleRate_; }
    int samplesPerBit() const { return samplesPerBit_; }

    // False when the message is too long, or a transmission has passed its first byte (a
    // message still in its preamble or first byte is replaced).
    bool queueMessage(const uint8_t* bytes, size_t length);
    bool hasPassedFirstByte() const { return byteIndex_ != 0; }
    bool isTransmitting() const {
        return byteIndex_ < length_ || tailCount_ > 0 || sampleCounter_ != 0;
    }

    // Fills the samples; true when the last tail bit started in them (the sender may then
    // report the transmission finished).
    bool render(float* samples, size_t count);

private:
    // The symbol of the next bit cell, or none when the transmission is over.
    int nextSymbol(bool& finished);
    void startCell(int symbol);

    std::array<uint8_t, kBufferSize> buffer_{};
    size_t length_ = 0;
    size_t byteIndex_ = 0;
    int bitIndex_ = 0;
    int leadCount_ = 0;
    int tailCount_ = 0;
    int symbol_ = 0;
    // Persists from message to message: messages end in 1 bits.
    int previousSymbol_ = 0;
    float toneFrequency_ = 0;
    float polarity_ = 1;
    int sampleCounter_ = 0;
    uint64_t phaseCounter_ = 0;

    float frequency_ = 0;
    float sampleRate_ = 0;
    int samplesPerBit_ = 0;
};

} // namespace payment
