/*
 * Reads the recording permission from one stored setting and delivers the same answer
 * asynchronously through the main queue.
 */
#include "platform/audio/RecordPermission.h"

#include "platform/dispatch/MainQueue.h"

namespace platform::audio {

RecordPermission RecordPermissionSource::recordPermission() const {
    // Granted unless the setting exists and says no.
    auto stored = defaults_.objectForKey(allowedKey);
    if (!stored)
        return RecordPermission::Granted;
    return defaults_.boolForKey(allowedKey) ? RecordPermission::Granted : RecordPermission::Denied;
}

void RecordPermissionSource::requestRecordPermission(
    std::function<void(bool granted)> response) const {
    if (!response)
        return;
    // The answer is fixed when the request is made, so a setting changed before the main queue
    // runs the response does not alter it.
    bool granted = recordPermission() == RecordPermission::Granted;
    mainQueue().async([response = std::move(response), granted] { response(granted); });
}

} // namespace platform::audio
