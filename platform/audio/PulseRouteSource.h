#pragma once

#include "platform/audio/AudioRoute.h"
#include "platform/foundation/Result.h"

#include <memory>

namespace platform::audio {

class PulseConnection;

// The route from the sound server (PulseAudio, or PipeWire through its PulseAudio interface):
// the active ports of the default output and input and whether the jack reports them
// available. The server learns of the jack from the sound card's jack detection and reports a
// change; this source turns it into a route change on the server's event thread.
class PulseRouteSource final : public RouteSource {
public:
    // An AudioError::NoDevice when no sound server answers.
    static Result<std::shared_ptr<PulseRouteSource>> connect();
    ~PulseRouteSource() override;

    AudioRoute currentRoute() override;
    void setChangeHandler(ChangeHandler handler) override;

private:
    explicit PulseRouteSource(std::unique_ptr<PulseConnection> connection);
    std::unique_ptr<PulseConnection> connection_;
};

} // namespace platform::audio
