/*
 * Helpers that turn messages into samples for the Manchester tests, with bit lengths given as
 * whole numbers of samples.
 */
#pragma once

#include "payment/ReaderManager/PinPlusReader/transports/audio/KLVManchesterTransmitter.h"
#include "platform/foundation/Bytes.h"

#include <vector>

namespace payment::test {

inline constexpr float kSampleRate = 44100;

inline KLVManchesterTransmitter transmitterAt(int divider) {
    KLVManchesterTransmitter transmitter;
    transmitter.setBitRate(kSampleRate / static_cast<float>(divider), kSampleRate);
    return transmitter;
}

// Everything the transmitter sends for one message, up to the silence after it.
inline std::vector<float> renderMessage(KLVManchesterTransmitter& transmitter,
                                        const platform::Bytes& message) {
    // The transmitter is taken by reference, so its state carries over to the next message.
    transmitter.queueMessage(message.data(), message.size());
    std::vector<float> samples;
    float sample = 0;
    while (true) {
        transmitter.render(&sample, 1);
        // A zero alone does not end the message, since the sine itself passes through zero.
        if (!transmitter.isTransmitting() && sample == 0) {
            return samples;
        }
        samples.push_back(sample);
    }
}

} // namespace payment::test
