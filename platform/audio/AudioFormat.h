#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>

namespace platform::audio {

// Every stream of the till runs at this rate: the reader modems are timed in samples of it.
inline constexpr double standardSampleRate = 44100.0;
// 10 ms at the standard rate: small enough for the modems' timing, large enough for a desktop
// sound server.
inline constexpr std::size_t standardFramesPerBlock = 441;

// How samples are laid out: interleaved frames of one or two channels.
enum class SampleFormat {
    Int16Mono,     // signed 16-bit, one channel
    Float32Stereo, // 32-bit float in [-1, 1], left and right interleaved
};

inline constexpr unsigned channelCount(SampleFormat format) {
    return format == SampleFormat::Int16Mono ? 1 : 2;
}

struct StreamFormat {
    SampleFormat sampleFormat = SampleFormat::Int16Mono;
    double sampleRate = standardSampleRate;
    // Every callback gets exactly this many frames.
    std::size_t framesPerBlock = standardFramesPerBlock;

    unsigned channels() const { return channelCount(sampleFormat); }
    bool operator==(const StreamFormat&) const = default;

    static StreamFormat int16Mono(std::size_t framesPerBlock = standardFramesPerBlock) {
        return {SampleFormat::Int16Mono, standardSampleRate, framesPerBlock};
    }
    static StreamFormat float32Stereo(std::size_t framesPerBlock = standardFramesPerBlock) {
        return {SampleFormat::Float32Stereo, standardSampleRate, framesPerBlock};
    }
};

// One block of interleaved frames handed to a callback. Only the accessor of the stream's own
// format gives samples; the other one is empty. The memory belongs to the backend and is valid
// only during the callback.
template <typename Byte> class BasicAudioBlock {
public:
    using Int16 = std::conditional_t<std::is_const_v<Byte>, const int16_t, int16_t>;
    using Float = std::conditional_t<std::is_const_v<Byte>, const float, float>;

    BasicAudioBlock(SampleFormat format, Byte* data, std::size_t frames)
        : format_(format), data_(data), frames_(frames) {}

    SampleFormat format() const { return format_; }
    std::size_t frames() const { return frames_; }
    unsigned channels() const { return channelCount(format_); }

    std::span<Int16> int16() const {
        if (format_ != SampleFormat::Int16Mono)
            return {};
        return {reinterpret_cast<Int16*>(data_), frames_};
    }
    std::span<Float> float32() const {
        if (format_ != SampleFormat::Float32Stereo)
            return {};
        return {reinterpret_cast<Float*>(data_), frames_ * 2};
    }

private:
    SampleFormat format_;
    Byte* data_;
    std::size_t frames_;
};

using AudioBlock = BasicAudioBlock<std::byte>;            // output: the callback fills it
using ConstAudioBlock = BasicAudioBlock<const std::byte>; // input: the callback reads it

inline std::size_t bytesPerFrame(SampleFormat format) {
    return format == SampleFormat::Int16Mono ? sizeof(int16_t) : 2 * sizeof(float);
}

} // namespace platform::audio
