#pragma once

#include "platform/dispatch/Clock.h"
#include "platform/foundation/Error.h"

namespace platform::location {

// Who may read the device's position; the values are those callers store and compare.
enum class AuthorizationStatus {
    NotDetermined = 0,
    Restricted = 1,
    Denied = 2,
    AuthorizedAlways = 3,
    AuthorizedWhenInUse = 4,
};

inline constexpr const char* kLocationErrorDomain = "platform.location";
enum LocationErrorCode : long {
    LocationUnknown = 0,
    LocationDenied = 1,
    LocationNetwork = 2,
};

// Desired accuracies in metres; the service may deliver worse.
inline constexpr double kAccuracyBest = -1.0;
inline constexpr double kAccuracyNearestTenMeters = 10.0;
inline constexpr double kAccuracyHundredMeters = 100.0;
inline constexpr double kAccuracyKilometer = 1000.0;
inline constexpr double kDistanceFilterNone = -1.0;

// One fix. The timestamp is on the main queue's clock, so that ages are measured on the clock
// timers use (virtual in tests).
struct Location {
    double latitude = 0;
    double longitude = 0;
    // Radius in metres; negative when the fix has no usable position.
    double horizontalAccuracy = -1;
    TimePoint timestamp{};

    bool hasValidCoordinate() const;
    // Great-circle distance in metres.
    double distanceFrom(const Location& other) const;
    bool operator==(const Location&) const = default;
};

} // namespace platform::location
