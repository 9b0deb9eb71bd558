#pragma once

#include "platform/audio/AudioRoute.h"
#include "platform/foundation/UserDefaults.h"

#include <mutex>

namespace platform::audio {

// The route as a setting says, for machines whose sound server cannot tell whether something
// is on the headset jack (no server, or a card without jack detection): the till's settings
// say whether a reader is plugged in.
class SettingRouteSource final : public RouteSource {
public:
    static constexpr const char* headsetKey = "TillAudioHeadsetPluggedIn";

    explicit SettingRouteSource(UserDefaults& defaults);

    AudioRoute currentRoute() override;
    void setChangeHandler(ChangeHandler handler) override;

    // Stores the setting and reports the change when it is one.
    void setHeadsetPluggedIn(bool pluggedIn);

private:
    UserDefaults& defaults_;
    std::mutex mutex_;
    ChangeHandler handler_;
};

} // namespace platform::audio
