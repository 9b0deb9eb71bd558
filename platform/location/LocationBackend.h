#pragma once

#include "platform/location/Location.h"

#include <functional>

namespace platform::location {

// What a positioning service gives the location managers of the process. A backend may call
// its events from any thread; the managers move them to the main queue.
class LocationBackend {
public:
    struct Events {
        std::function<void(AuthorizationStatus)> authorizationChanged;
        std::function<void(const Location&)> updated;
        std::function<void(const Error&)> failed;
    };

    virtual ~LocationBackend() = default;

    // Called once, before anything else.
    virtual void start(Events events) = 0;
    // Safe from any thread.
    virtual AuthorizationStatus authorizationStatus() const = 0;
    // Asks the user (through the service) for the permission while the app is in use; the
    // answer comes as `authorizationChanged`.
    virtual void requestAuthorization() = 0;
    // Accuracy and distance in metres; a second call changes them while updates run.
    virtual void startUpdates(double desiredAccuracy, double distanceFilter) = 0;
    virtual void stopUpdates() = 0;
};

} // namespace platform::location
