#pragma once

#include "platform/location/LocationBackend.h"

#include <memory>
#include <optional>

namespace platform::location {

class LocationManager;

// Receives a manager's events on the main queue. Every operation is optional.
class LocationManagerDelegate {
public:
    virtual ~LocationManagerDelegate() = default;
    // `oldLocation` is the fix the service delivered before this one, if any.
    virtual void locationManagerDidUpdateToLocation(LocationManager&, const Location&,
                                                    const std::optional<Location>&) {}
    virtual void locationManagerDidFailWithError(LocationManager&, const Error&) {}
    virtual void locationManagerDidChangeAuthorizationStatus(LocationManager&,
                                                             AuthorizationStatus) {}
};

// One user's handle on the process's positioning service. Create and call it on the main queue;
// it reports there. Managers that update share the service: it runs while any of them updates.
class LocationManager : public std::enable_shared_from_this<LocationManager> {
public:
    // The service every manager uses: GeoClue2 on the system bus, unless one was set before
    // (tests set their provider). Setting another forgets the last fix.
    static void setBackend(std::shared_ptr<LocationBackend> backend);
    static AuthorizationStatus authorizationStatus();

    static std::shared_ptr<LocationManager> create();
    ~LocationManager();
    LocationManager(const LocationManager&) = delete;
    LocationManager& operator=(const LocationManager&) = delete;

    void setDelegate(std::weak_ptr<LocationManagerDelegate> delegate) {
        delegate_ = std::move(delegate);
    }
    double desiredAccuracy() const { return desiredAccuracy_; }
    void setDesiredAccuracy(double metres) { desiredAccuracy_ = metres; }
    double distanceFilter() const { return distanceFilter_; }
    void setDistanceFilter(double metres) { distanceFilter_ = metres; }

    void requestWhenInUseAuthorization();
    void startUpdatingLocation();
    void stopUpdatingLocation();
    bool isUpdating() const { return updating_; }
    // The last fix the service delivered, to this manager or another.
    std::optional<Location> location() const;

private:
    friend class LocationHub;
    LocationManager() = default;

    std::weak_ptr<LocationManagerDelegate> delegate_;
    double desiredAccuracy_ = kAccuracyBest;
    double distanceFilter_ = kDistanceFilterNone;
    bool updating_ = false;
};

} // namespace platform::location
