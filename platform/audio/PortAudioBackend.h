#pragma once

#include "platform/audio/DuplexStream.h"

#include <mutex>
#include <optional>

namespace platform::audio {

// The machine's default sound device through PortAudio (which reaches PulseAudio, PipeWire or
// ALSA). A machine without a sound device makes openStream or start fail with
// AudioError::NoDevice or DeviceFailed; it never throws or aborts.
//
// A missing device is found once: the console hears of it in one line, and later streams fail
// with the same error at once instead of probing again (a probe takes most of a second).
class PortAudioBackend final : public AudioBackend {
public:
    std::string name() const override { return "PortAudio"; }
    Result<std::unique_ptr<DuplexStream>> openStream(const StreamFormat& format,
                                                     StreamCallbacks callbacks) override;

private:
    std::mutex missingMutex_;
    std::optional<Error> missing_;
};

} // namespace platform::audio
