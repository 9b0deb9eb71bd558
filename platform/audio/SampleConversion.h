#pragma once

#include "platform/audio/AudioFormat.h"

namespace platform::audio {

// Between a block of any format and float stereo frames. 16-bit samples map to floats by
// 1/32768, so 16-bit samples survive the round trip unchanged; floats beyond [-1, 1) are clipped
// on the way to 16 bits. Mono becomes stereo by copying, stereo becomes mono by taking the left
// channel.
void addToStereo(ConstAudioBlock block, float* stereo);
void copyFromStereo(const float* stereo, AudioBlock block);

} // namespace platform::audio
