#pragma once

#include "payment/AudioReaderSDK/BiphaseModulator.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace payment::test {

inline std::vector<int16_t> modulate(BiphaseModulator& modulator,
                                     const std::vector<uint8_t>& bytes) {
    std::vector<int16_t> samples(bytes.size() * BiphaseModulator::samplesPerByte);
    modulator.encode(bytes, samples);
    return samples;
}

inline void append(std::vector<int16_t>& to, const std::vector<int16_t>& more) {
    to.insert(to.end(), more.begin(), more.end());
}

// Samples after the end of a signal until the three-stage smoothing has settled inside a
// quarter of the loudest smoothed value; the receiver counts quiet samples from the next one.
inline std::size_t settlingTail(const std::vector<int16_t>& signal) {
    int16_t a = 0, b = 0, c = 0;
    int peak = 1000;
    auto smooth = [&](int16_t x) {
        a = static_cast<int16_t>((a + x) / 2);
        b = static_cast<int16_t>((b + a) / 2);
        c = static_cast<int16_t>((c + b) / 2);
        peak = std::max(peak, std::abs(int(c)));
    };
    for (const int16_t x : signal)
        smooth(x);
    const int threshold = std::max(peak * 25 / 100, 500);
    std::size_t tail = 0;
    for (smooth(0); std::abs(int(c)) > threshold; smooth(0))
        ++tail;
    return tail;
}

} // namespace payment::test
