#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace ascsim {

// Hears the host's wake tone on the raw samples: a full-scale square wave that changes sign
// every second sample. The modem's cells change sign every 11 or 22 samples at the fastest,
// so frames never pass for the tone.
class WakeToneDetector {
public:
    // Samples of the tone in a row that count as hearing it (about 5.8 ms of the ~32 ms tone).
    static constexpr size_t samplesToHear = 256;

    // True once per tone, at the sample where it has been heard long enough.
    bool feed(std::span<const int16_t> samples);
    void reset();

private:
    bool step(int16_t sample);

    int sign_ = 0;
    size_t sameSign_ = 0;
    size_t toneSamples_ = 0;
    bool reported_ = false;
};

} // namespace ascsim
