/*
 * Records a manager's callbacks in three separate lists, so that tests can compare them after
 * running the loop. Order is kept within each list, not between them. The owner must hold the
 * recorder in a shared_ptr, because the manager's weak reference does not keep it alive.
 */
#pragma once

#include "platform/location/LocationManager.h"

#include <vector>

// Keeps what a location manager reported, in order.
struct LocationRecorder : platform::location::LocationManagerDelegate {
    struct Update {
        platform::location::Location location;
        std::optional<platform::location::Location> old;
    };
    std::vector<Update> updates;
    std::vector<platform::Error> failures;
    std::vector<platform::location::AuthorizationStatus> statuses;

    void locationManagerDidUpdateToLocation(
        platform::location::LocationManager&, const platform::location::Location& location,
        const std::optional<platform::location::Location>& old) override {
        // Stores copies, since the references need not outlive the callback.
        updates.push_back({location, old});
    }
    void locationManagerDidFailWithError(platform::location::LocationManager&,
                                         const platform::Error& error) override {
        failures.push_back(error);
    }
    void locationManagerDidChangeAuthorizationStatus(
        platform::location::LocationManager&,
        platform::location::AuthorizationStatus status) override {
        statuses.push_back(status);
    }
};
