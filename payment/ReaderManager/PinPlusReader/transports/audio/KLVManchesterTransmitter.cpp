/*
 * Produces the waveform as a sequence of equal cells, each holding one symbol. When a cell begins,
 * render asks nextSymbol for a 1 or 0 and startCell picks tone and sign; the cell's samples then
 * follow from the phase counter. queueMessage sets the counters back to the start of the preamble.
 * After the tail nextSymbol returns -1, and the output is zero until another message is queued.
 */
#include "payment/ReaderManager/PinPlusReader/transports/audio/KLVManchesterTransmitter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace payment {

int KLVManchesterTransmitter::samplesPerBitFor(float frequency, float sampleRate) {
    if (!(frequency > 0) || !(sampleRate > 0)) {
        return 0;
    }
    float ratio = sampleRate / frequency;
    // A rate given as the sample rate over a whole divider must give that divider back, also
    // where single precision lands a hair below it (44100 / (44100 / 11) is 10.99999...).
    float nearest = std::round(ratio);
    if (std::fabs(ratio - nearest) < 1e-4f * nearest) {
        ratio = nearest;
    }
    // The negated test also catches infinity and NaN, which have no int value. Otherwise the
    // fraction is cut off: 44100 / 8000 = 5.5125 gives 5 samples.
    if (!(ratio < 1e6f)) {
        return 0;
    }
    return static_cast<int>(ratio);
}

void KLVManchesterTransmitter::setBitRate(float frequency, float sampleRate) {
    frequency_ = frequency;
    sampleRate_ = sampleRate;
    samplesPerBit_ = samplesPerBitFor(frequency, sampleRate);
}

bool KLVManchesterTransmitter::queueMessage(const uint8_t* bytes, size_t length) {
    if (length > kMaxMessageLength || hasPassedFirstByte()) {
        return false;
    }
    length_ = length;
    byteIndex_ = 0;
    bitIndex_ = 0;
    sampleCounter_ = 0;
    phaseCounter_ = 0;
    leadCount_ = kLeadBits;
    tailCount_ = kTailBits;
    buffer_.fill(0);
    std::copy_n(bytes, length, buffer_.begin());
    return true;
}

int KLVManchesterTransmitter::nextSymbol(bool& finished) {
    if (byteIndex_ < length_) {
        if (leadCount_ > 0) {
            --leadCount_;
            return 1;
        }
        if (bitIndex_ == 0) {
            bitIndex_ = 1;
            return 0;
        }
        // The closing 1 bit moves on to the next byte. A one-byte message thus takes 30 + 10 + 20
        // = 60 cells and a two-byte one 72, with two gap cells between the bytes.
        if (bitIndex_ > 8) {
            ++byteIndex_;
            bitIndex_ = 0;
            leadCount_ = kByteGapBits;
            return 1;
        }
        int bit = (buffer_[byteIndex_] >> (8 - bitIndex_)) & 1;
        ++bitIndex_;
        return bit;
    }
    if (tailCount_ > 0) {
        --tailCount_;
        finished = finished || tailCount_ == 0;
        return 1;
    }
    // With byteIndex_ back at 0, hasPassedFirstByte() turns false and the next message is
    // accepted.
    byteIndex_ = 0;
    bitIndex_ = 0;
    sampleCounter_ = 0;
    length_ = 0;
    return -1;
}

void KLVManchesterTransmitter::startCell(int symbol) {
    bool same = symbol == previousSymbol_;
    symbol_ = symbol;
    toneFrequency_ = same ? frequency_ : frequency_ / 2;
    if (!same) {
        phaseCounter_ = 0;
    }
    // A 1 cell ends negative and a 0 cell ends positive, so this sign makes a cell start opposite
    // to the end of the one before. A repeated 1 starts positive; a 1 after a 0 is negative for
    // the whole cell, at half the tone.
    polarity_ = same == (symbol == 1) ? 1.0f : -1.0f;
}

bool KLVManchesterTransmitter::render(float* samples, size_t count) {
    bool finished = false;
    for (size_t i = 0; i < count; ++i) {
        if (samplesPerBit_ <= 0) {
            samples[i] = 0;
            continue;
        }
        if (sampleCounter_ == 0) {
            int symbol = nextSymbol(finished);
            if (symbol < 0) {
                samples[i] = 0;
                continue;
            }
            startCell(symbol);
        }
        double argument = 2 * std::numbers::pi * toneFrequency_ *
                          static_cast<double>(phaseCounter_) / sampleRate_;
        samples[i] = polarity_ * std::sin(static_cast<float>(argument));
        ++phaseCounter_;
        if (++sampleCounter_ >= samplesPerBit_) {
            sampleCounter_ = 0;
            previousSymbol_ = symbol_;
        }
    }
    return finished;
}

} // namespace payment
