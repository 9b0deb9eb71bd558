/*
 * Converts audio blocks to and from interleaved float stereo. A non-empty 16-bit view means mono
 * samples; otherwise the float view is taken as stereo already interleaved. addToStereo sums into
 * the buffer, so a caller wanting a plain conversion zeroes it first, while copyFromStereo
 * overwrites the block.
 */
#include "platform/audio/SampleConversion.h"

#include <algorithm>
#include <cmath>

namespace platform::audio {

namespace {

constexpr float int16Scale = 32768.0f;

int16_t toInt16(float sample) {
    // NaN would pass through the clamp, and converting it to an integer is undefined.
    if (std::isnan(sample))
        return 0;
    float scaled = std::round(sample * int16Scale);
    // 1.0 scales to 32768 and is clamped to 32767, while -1.0 fits exactly as -32768.
    return static_cast<int16_t>(std::clamp(scaled, -32768.0f, 32767.0f));
}

} // namespace

void addToStereo(ConstAudioBlock block, float* stereo) {
    if (auto mono = block.int16(); !mono.empty()) {
        for (std::size_t i = 0; i < mono.size(); ++i) {
            float sample = float(mono[i]) / int16Scale;
            stereo[2 * i] += sample;
            stereo[2 * i + 1] += sample;
        }
        return;
    }
    auto frames = block.float32();
    for (std::size_t i = 0; i < frames.size(); ++i)
        stereo[i] += frames[i];
}

void copyFromStereo(const float* stereo, AudioBlock block) {
    if (auto mono = block.int16(); !mono.empty()) {
        for (std::size_t i = 0; i < mono.size(); ++i)
            mono[i] = toInt16(stereo[2 * i]);
        return;
    }
    auto frames = block.float32();
    std::copy(stereo, stereo + frames.size(), frames.begin());
}

} // namespace platform::audio
