#pragma once

#include "platform/location/LocationBackend.h"

#include <atomic>
#include <mutex>
#include <optional>

namespace platform::location {

// A positioning service that tests script: they grant or deny the permission, deliver fixes and
// failures, and read what the managers asked of it.
class TestLocationProvider final : public LocationBackend {
public:
    void start(Events events) override;
    AuthorizationStatus authorizationStatus() const override { return status_; }
    void requestAuthorization() override;
    void startUpdates(double desiredAccuracy, double distanceFilter) override;
    void stopUpdates() override;

    // Changes the status and reports the change, as the user's answer would.
    void setAuthorizationStatus(AuthorizationStatus status);
    // Sets the status without a report, as it stood before the process started.
    void presetAuthorizationStatus(AuthorizationStatus status) { status_ = status; }
    void deliver(const Location& location);
    void fail(const Error& error);

    bool isUpdating() const { return updating_; }
    int authorizationRequests() const { return requests_; }
    int updateStarts() const { return starts_; }
    double desiredAccuracy() const;
    double distanceFilter() const;

private:
    mutable std::mutex mutex_;
    Events events_;
    std::atomic<AuthorizationStatus> status_{AuthorizationStatus::NotDetermined};
    std::atomic<bool> updating_{false};
    std::atomic<int> requests_{0};
    std::atomic<int> starts_{0};
    double desiredAccuracy_ = kAccuracyBest;
    double distanceFilter_ = kDistanceFilterNone;
};

} // namespace platform::location
