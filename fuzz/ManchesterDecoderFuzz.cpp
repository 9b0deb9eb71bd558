// What the audio jack records: any samples, read by the Manchester modem's receiver. The first
// byte chooses how the rest becomes samples: raw floats (NaN and infinities included), or one
// byte a sample, stretched to repeat each value so that the receiver can lock on slow edges.
// Every message it delivers must fit its buffer, and the decoder's ring must give back exactly
// what the receiver delivered. Inputs are kept to a few thousand samples and the closing silence
// to just past the receiver's longest wait, and given only to a receiver that holds something, so
// that each run takes a fraction of a millisecond.

#include "fuzz/FuzzInput.h"
#include "payment/ReaderManager/PinPlusReader/transports/audio/KLVManchesterDecoder.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <vector>

using namespace payment;

namespace {

// Enough for a full-length message at the fastest speed; longer inputs only repeat the work.
constexpr size_t kMostSamples = 1 << 14;
// Long enough for the receiver to hand over whatever it holds after locking.
constexpr size_t kClosingSilence = KLVManchesterReceiver::kLockedSilenceLimit + 1;

void samplesFrom(const uint8_t* data, size_t size, std::vector<float>& samples) {
    samples.clear();
    if (size == 0) {
        return;
    }
    uint8_t mode = data[0];
    ++data;
    --size;
    if (mode & 1) {
        for (size_t i = 0; i + sizeof(float) <= size && samples.size() < kMostSamples;
             i += sizeof(float)) {
            float sample;
            std::memcpy(&sample, data + i, sizeof(float));
            samples.push_back(sample);
        }
        return;
    }
    size_t repeat = 1 + (mode >> 1) % 12;
    for (size_t i = 0; i < size && samples.size() < kMostSamples; ++i) {
        float level = static_cast<int8_t>(data[i]) / 127.0f;
        samples.insert(samples.end(), repeat, level);
    }
}

// Stereo frames through the decoder in pieces of 441 frames, as the sound card hands them over;
// counts the messages taken from its ring.
void feedDecoder(KLVManchesterDecoder& decoder, std::span<const float> stereo, size_t& taken) {
    for (size_t i = 0; i < stereo.size(); i += 2 * 441) {
        decoder.process(stereo.subspan(i, std::min<size_t>(2 * 441, stereo.size() - i)));
        while (auto message = decoder.takeMessage()) {
            fuzz::require(!message->empty() &&
                          message->size() <= KLVManchesterReceiver::kMessageCapacity);
            ++taken;
        }
    }
}

// The closing silence, made once: filling it for every input took most of a run's time.
const std::vector<float>& stereoSilence() {
    static const std::vector<float> silence(2 * kClosingSilence, 0.0f);
    return silence;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Kept from run to run: fresh buffers for every input cost more than the receiver's work.
    static std::vector<float> samples;
    static std::vector<float> stereo;
    samplesFrom(data, size, samples);
    const std::vector<float>& silence = stereoSilence();

    size_t delivered = 0;
    KLVManchesterReceiver receiver([&](const uint8_t*, size_t length) {
        fuzz::require(length > 0 && length <= KLVManchesterReceiver::kMessageCapacity);
        ++delivered;
    });
    receiver.process(samples.data(), samples.size());
    // A silence at the end makes the receiver hand over whatever it holds; one still looking for
    // a preamble holds nothing, and the silence would only cost time.
    const bool holding = receiver.state() != KLVManchesterReceiver::Calibrating;
    if (holding) {
        receiver.process(silence.data(), kClosingSilence, 2);
    }

    stereo.assign(2 * samples.size(), 0.0f);
    for (size_t i = 0; i < samples.size(); ++i) {
        stereo[2 * i] = samples[i];
    }
    KLVManchesterDecoder decoder(nullptr);
    size_t taken = 0;
    feedDecoder(decoder, stereo, taken);
    if (holding) {
        feedDecoder(decoder, silence, taken);
    }
    fuzz::require(taken + decoder.droppedMessages() - receiver.droppedMessages() == delivered);
    return 0;
}
