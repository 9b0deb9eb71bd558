#include "tools/audio-reader-sim/WakeToneDetector.h"

namespace ascsim {

namespace {

// Anything weaker is not the host's full-scale tone.
constexpr int loudEnough = 16000;
constexpr size_t samplesPerHalfPeriod = 2;

int signOf(int16_t sample) {
    if (sample >= loudEnough) {
        return 1;
    }
    return sample <= -loudEnough ? -1 : 0;
}

} // namespace

bool WakeToneDetector::feed(std::span<const int16_t> samples) {
    bool heard = false;
    for (int16_t sample : samples) {
        heard = step(sample) || heard;
    }
    return heard;
}

bool WakeToneDetector::step(int16_t sample) {
    const int sign = signOf(sample);
    const bool fitsTone =
        sign != 0 && (sign == sign_ ? sameSign_ < samplesPerHalfPeriod
                                    : sameSign_ == samplesPerHalfPeriod || toneSamples_ == 0);
    sameSign_ = sign == sign_ ? sameSign_ + 1 : 1;
    sign_ = sign;
    if (!fitsTone) {
        // A loud sample that breaks the pattern may still be the first of a tone.
        toneSamples_ = sign == 0 ? 0 : 1;
        reported_ = false;
        return false;
    }
    ++toneSamples_;
    if (toneSamples_ < samplesToHear || reported_) {
        return false;
    }
    reported_ = true;
    return true;
}

void WakeToneDetector::reset() {
    *this = WakeToneDetector();
}

} // namespace ascsim
