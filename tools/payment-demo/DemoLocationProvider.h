#pragma once

#include "platform/location/LocationBackend.h"

#include <mutex>

namespace paymentdemo {

// Stands in for a positioning service on desktops without one: the permission is granted from
// the start, and each start of updates hands over the demo café's position at once, taken now.
class DemoLocationProvider final : public platform::location::LocationBackend {
public:
    static constexpr double kLatitude = 52.5322;
    static constexpr double kLongitude = 13.3847;
    static constexpr double kAccuracy = 10.0;

    void start(Events events) override;
    platform::location::AuthorizationStatus authorizationStatus() const override {
        return platform::location::AuthorizationStatus::AuthorizedWhenInUse;
    }
    void requestAuthorization() override {}
    void startUpdates(double desiredAccuracy, double distanceFilter) override;
    void stopUpdates() override {}

private:
    std::mutex mutex_;
    Events events_;
};

} // namespace paymentdemo
