#pragma once

#include "platform/audio/AudioRoute.h"

#include <mutex>

namespace platform::audio {

// A route that tests switch by hand; changes are reported on the switching thread.
class TestRouteSource final : public RouteSource {
public:
    explicit TestRouteSource(AudioRoute initial = AudioRoute::speaker());

    AudioRoute currentRoute() override;
    void setChangeHandler(ChangeHandler handler) override;

    // Reports a change only when the route differs from the current one.
    void setRoute(const AudioRoute& route);
    void plugHeadset() { setRoute(AudioRoute::headset()); }
    void unplug() { setRoute(AudioRoute::speaker()); }

private:
    std::mutex mutex_;
    AudioRoute route_;
    ChangeHandler handler_;
};

} // namespace platform::audio
