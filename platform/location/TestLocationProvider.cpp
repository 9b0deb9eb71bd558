/*
 * Stands in for a positioning service: it records what the managers ask for and passes scripted
 * statuses, fixes and failures to the stored events. It must be started before anything is
 * reported, since calling an empty std::function throws.
 */
#include "platform/location/TestLocationProvider.h"

namespace platform::location {

void TestLocationProvider::start(Events events) {
    std::lock_guard lock(mutex_);
    events_ = std::move(events);
}

void TestLocationProvider::requestAuthorization() {
    // Only counted; the test gives the answer itself through setAuthorizationStatus.
    ++requests_;
}

void TestLocationProvider::startUpdates(double desiredAccuracy, double distanceFilter) {
    std::lock_guard lock(mutex_);
    desiredAccuracy_ = desiredAccuracy;
    distanceFilter_ = distanceFilter;
    updating_ = true;
    ++starts_;
}

void TestLocationProvider::stopUpdates() {
    updating_ = false;
}

void TestLocationProvider::setAuthorizationStatus(AuthorizationStatus status) {
    // Stored before the report, so a listener that queries the status already sees the new value.
    status_ = status;
    std::lock_guard lock(mutex_);
    events_.authorizationChanged(status);
}

void TestLocationProvider::deliver(const Location& location) {
    std::lock_guard lock(mutex_);
    events_.updated(location);
}

void TestLocationProvider::fail(const Error& error) {
    std::lock_guard lock(mutex_);
    events_.failed(error);
}

double TestLocationProvider::desiredAccuracy() const {
    std::lock_guard lock(mutex_);
    return desiredAccuracy_;
}

double TestLocationProvider::distanceFilter() const {
    std::lock_guard lock(mutex_);
    return distanceFilter_;
}

} // namespace platform::location
