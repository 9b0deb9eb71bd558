#pragma once

#include "platform/audio/AudioFormat.h"
#include "platform/foundation/Result.h"

#include <functional>
#include <memory>
#include <string>

namespace platform::audio {

// What a stream calls for every block, on the backend's audio thread (the thread that drives the
// loopback in tests). Callbacks must not block on the main queue, wait on a lock held for long,
// or allocate per sample. Either may be empty: a stream with no input callback ignores the
// microphone, one with no output callback plays silence.
struct StreamCallbacks {
    // The block just recorded.
    std::function<void(ConstAudioBlock input)> input;
    // The block to play next; it arrives filled with silence.
    std::function<void(AudioBlock output)> output;
    // The device failed after a good start (unplugged, server gone); called once, from any
    // thread, after which no block callback runs.
    std::function<void(const Error&)> failed;
};

// A duplex stream: input and output of the same device, at one rate, in fixed blocks.
class DuplexStream {
public:
    virtual ~DuplexStream() = default;

    virtual const StreamFormat& format() const = 0;
    // Begins calling the callbacks. An AudioError when the device will not run.
    virtual Result<void> start() = 0;
    // Ends the calls: once it returns no callback runs again. Safe to call when stopped and from
    // inside a callback of this stream.
    virtual void stop() = 0;
    virtual bool isRunning() const = 0;
};

// Where streams come from: the sound device (PortAudio) or one end of a sample loopback.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;

    virtual std::string name() const = 0;
    // A stopped stream; an AudioError when there is no device or it cannot serve the format.
    virtual Result<std::unique_ptr<DuplexStream>> openStream(const StreamFormat& format,
                                                             StreamCallbacks callbacks) = 0;
};

} // namespace platform::audio
