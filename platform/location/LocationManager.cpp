/*
 * Gives each user a handle that holds a delegate, settings and an updating flag, and forwards the
 * work to the one shared hub. Status, authorization requests and the last fix are therefore common
 * to the process.
 */
#include "platform/location/LocationManager.h"

#include "platform/location/LocationHub.h"

namespace platform::location {

void LocationManager::setBackend(std::shared_ptr<LocationBackend> backend) {
    LocationHub::shared().setBackend(std::move(backend));
}

AuthorizationStatus LocationManager::authorizationStatus() {
    return LocationHub::shared().backend()->authorizationStatus();
}

std::shared_ptr<LocationManager> LocationManager::create() {
    // The constructor is private, which rules out make_shared here.
    std::shared_ptr<LocationManager> manager(new LocationManager());
    LocationHub::shared().add(manager);
    return manager;
}

LocationManager::~LocationManager() {
    auto& hub = LocationHub::shared();
    // Leaving the list and clearing the flag come first, so that the hub counts only the other
    // managers when it decides whether to stop the service.
    hub.remove(this);
    if (updating_) {
        updating_ = false;
        hub.updatingChanged(*this);
    }
}

void LocationManager::requestWhenInUseAuthorization() {
    LocationHub::shared().backend()->requestAuthorization();
}

void LocationManager::startUpdatingLocation() {
    // The hub reads this flag, so it must be set before the call.
    updating_ = true;
    LocationHub::shared().updatingChanged(*this);
}

void LocationManager::stopUpdatingLocation() {
    if (updating_) {
        updating_ = false;
        LocationHub::shared().updatingChanged(*this);
    }
}

std::optional<Location> LocationManager::location() const {
    return LocationHub::shared().lastLocation();
}

} // namespace platform::location
