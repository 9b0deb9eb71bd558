#pragma once

#include "platform/audio/AudioFormat.h"
#include "platform/foundation/Result.h"

#include <filesystem>
#include <vector>

namespace platform::audio {

// A short sound decoded whole into memory, as float stereo at the standard rate.
class SoundFile {
public:
    // Longer files are refused rather than read into memory.
    static constexpr double longestSeconds = 60.0;

    // A WAV file: any sample width and channel count the decoder knows, resampled to the
    // standard rate. A missing, malformed, empty or overlong file gives
    // AudioError::BadSoundFile and one log line.
    static Result<SoundFile> readWav(const std::filesystem::path& path);

    // Interleaved left/right.
    const std::vector<float>& samples() const { return samples_; }
    std::size_t frames() const { return samples_.size() / 2; }

private:
    explicit SoundFile(std::vector<float> samples) : samples_(std::move(samples)) {}
    std::vector<float> samples_;
};

} // namespace platform::audio
