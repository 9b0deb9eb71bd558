#pragma once

#include <cstdint>

namespace payment {

class AudioStream;

// Status values of a stream, numbered as the driver tests them.
enum class StreamStatus : int64_t {
    NotOpen = 0,
    Opening = 1,
    Open = 2,   // a headset route is present
    Closed = 6, // no headset route
    Error = 7,
};

// Events a stream sends to its delegate.
enum class StreamEvent : uint64_t {
    None = 0,
    OpenCompleted = 1,
    HasBytesAvailable = 2,
    HasSpaceAvailable = 4,
    ErrorOccurred = 8,
    EndEncountered = 16,
};

class AudioStreamDelegate {
public:
    virtual ~AudioStreamDelegate() = default;
    // HasBytesAvailable arrives on the audio input thread, which waits for the call to return:
    // read the bytes there and post anything slow.
    virtual void stream(AudioStream& stream, StreamEvent event) = 0;
};

} // namespace payment
