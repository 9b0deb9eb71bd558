#pragma once

#include "platform/foundation/UserDefaults.h"

#include <functional>

namespace platform::audio {

enum class RecordPermission { Undetermined, Denied, Granted };

// Whether the app may record. Linux asks no one: it is granted unless the till's settings turn
// recording off.
class RecordPermissionSource {
public:
    static constexpr const char* allowedKey = "TillAudioRecordingAllowed";

    explicit RecordPermissionSource(UserDefaults& defaults) : defaults_(defaults) {}

    RecordPermission recordPermission() const;
    // Answers on the main queue.
    void requestRecordPermission(std::function<void(bool granted)> response) const;

private:
    UserDefaults& defaults_;
};

} // namespace platform::audio
