/*
 * Decodes a WAV file through libsndfile into interleaved float stereo at the standard rate.
 * readWav opens the file, has its header checked, reads it chunk by chunk while reducing each
 * chunk to two channels, and resamples the result at the end. Failures go through refuse, which
 * logs the path and builds the error to return.
 */
#include "platform/audio/SoundFile.h"

#include "platform/audio/AudioError.h"
#include "platform/foundation/Log.h"

#include <sndfile.h>

#include <cmath>
#include <memory>

namespace platform::audio {

namespace {

constexpr int highestSampleRate = 192000;
// More would be a recording, not a sound the till plays.
constexpr int mostChannels = 8;

// Closes the libsndfile handle on every return path of readWav, early refusals included.
struct SndfileCloser {
    void operator()(SNDFILE* file) const { sf_close(file); }
};
using SndfilePtr = std::unique_ptr<SNDFILE, SndfileCloser>;

Error refuse(const std::filesystem::path& path, const std::string& reason) {
    log("SoundFile: cannot use " + path.string() + ": " + reason);
    return AudioError::make(AudioError::BadSoundFile, reason);
}

// Returns the reason for refusal, or an empty string when the header is acceptable. The sample
// rate is checked before the length, which divides by it.
std::string checkInfo(const SF_INFO& info) {
    // The mask leaves the container type and strips the sample encoding and byte order, so a WAV
    // of any sample width passes.
    int major = info.format & SF_FORMAT_TYPEMASK;
    if (major != SF_FORMAT_WAV && major != SF_FORMAT_WAVEX)
        return "not a WAV file";
    if (info.channels < 1 || info.channels > mostChannels || info.samplerate < 1 ||
        info.samplerate > highestSampleRate)
        return "no usable channels or sample rate";
    if (info.frames < 1)
        return "no samples";
    if (double(info.frames) / info.samplerate > SoundFile::longestSeconds)
        return "longer than " + std::to_string(int(SoundFile::longestSeconds)) + " s";
    return {};
}

// The first two channels (the only one twice for mono) appended as interleaved stereo.
void appendStereo(const std::vector<float>& interleaved, std::size_t frames, int channels,
                  std::vector<float>& stereo) {
    for (std::size_t i = 0; i < frames; ++i) {
        const float* frame = &interleaved[i * std::size_t(channels)];
        stereo.push_back(frame[0]);
        stereo.push_back(channels > 1 ? frame[1] : frame[0]);
    }
}

// Linear interpolation: enough for the short tones the till plays.
std::vector<float> resample(const std::vector<float>& stereo, double fromRate) {
    if (fromRate == standardSampleRate)
        return stereo;
    std::size_t frames = stereo.size() / 2;
    double step = fromRate / standardSampleRate;
    // Counts the output positions that fall within the source. At half the standard rate the step
    // is 0.5, so 3 source frames give floor(2 / 0.5) + 1 = 5 output frames, at 0, 0.5, 1, 1.5 and
    // 2. The input must not be empty, since frames - 1 would wrap around; readWav refuses that
    // case beforehand.
    auto outFrames = static_cast<std::size_t>(std::floor(double(frames - 1) / step)) + 1;
    std::vector<float> out(outFrames * 2);
    for (std::size_t i = 0; i < outFrames; ++i) {
        double at = double(i) * step;
        auto left = static_cast<std::size_t>(at);
        // The last source frame has no right neighbour, so it stands in for its own.
        std::size_t right = std::min(left + 1, frames - 1);
        auto weight = static_cast<float>(at - double(left));
        for (std::size_t c = 0; c < 2; ++c)
            out[2 * i + c] = stereo[2 * left + c] * (1 - weight) + stereo[2 * right + c] * weight;
    }
    return out;
}

} // namespace

Result<SoundFile> SoundFile::readWav(const std::filesystem::path& path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return refuse(path, "no such file");
    // libsndfile expects the format field to be zero when a file is opened for reading.
    SF_INFO info{};
    SndfilePtr file(sf_open(path.c_str(), SFM_READ, &info));
    if (!file)
        return refuse(path, sf_strerror(nullptr));
    if (auto problem = checkInfo(info); !problem.empty())
        return refuse(path, problem);
    // Read in chunks: a header may claim more samples than the file holds.
    constexpr sf_count_t chunkFrames = 4096;
    // sf_readf_float counts frames, not single samples, so the buffer needs room for every
    // channel. checkInfo has already bounded the channel count.
    std::vector<float> chunk(std::size_t(chunkFrames) * std::size_t(info.channels));
    std::vector<float> stereo;
    sf_count_t read = 0;
    while ((read = sf_readf_float(file.get(), chunk.data(), chunkFrames)) > 0)
        appendStereo(chunk, std::size_t(read), info.channels, stereo);
    if (stereo.empty())
        return refuse(path, "no samples could be read");
    return SoundFile(resample(stereo, info.samplerate));
}

} // namespace platform::audio
