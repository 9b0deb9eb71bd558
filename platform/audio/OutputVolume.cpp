#include "platform/audio/OutputVolume.h"

#include <algorithm>
#include <cmath>

namespace platform::audio {

void OutputVolume::setVolume(float volume) {
    if (std::isnan(volume))
        return;
    volume_.store(std::clamp(volume, 0.0f, 1.0f), std::memory_order_relaxed);
}

void OutputVolume::apply(float* samples, std::size_t count) const {
    float gain = volume();
    if (gain == 1.0f)
        return;
    for (std::size_t i = 0; i < count; ++i)
        samples[i] *= gain;
}

void OutputVolume::apply(int16_t* samples, std::size_t count) const {
    float gain = volume();
    if (gain == 1.0f)
        return;
    // The gain is at most 1, so the product always fits back into 16 bits.
    for (std::size_t i = 0; i < count; ++i)
        samples[i] = static_cast<int16_t>(std::lround(samples[i] * gain));
}

} // namespace platform::audio
