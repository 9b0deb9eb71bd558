#pragma once

#include "platform/audio/DuplexStream.h"

namespace platform::audio {

// The machine's default sound device through PortAudio (which reaches PulseAudio, PipeWire or
// ALSA). A machine without a sound device makes openStream or start fail with
// AudioError::NoDevice or DeviceFailed; it never throws or aborts.
class PortAudioBackend final : public AudioBackend {
public:
    std::string name() const override { return "PortAudio"; }
    Result<std::unique_ptr<DuplexStream>> openStream(const StreamFormat& format,
                                                     StreamCallbacks callbacks) override;
};

} // namespace platform::audio
