#pragma once

#include "platform/location/LocationBackend.h"

#include <sdbus-c++/sdbus-c++.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

namespace platform::location {

// Positions from GeoClue2 on the system bus (DBUS_SYSTEM_BUS_ADDRESS picks another bus).
// GeoClue2 decides the permission through its agent when a client starts, so asking for it
// starts the client once: started is authorised while in use, refused (access denied) is
// denied, and a service that is missing or offers no accuracy at all is restricted.
class GeoClueBackend final : public LocationBackend {
public:
    // The desktop id names this program to the agent and the user.
    explicit GeoClueBackend(std::string desktopId = "till");
    ~GeoClueBackend() override;

    void start(Events events) override;
    AuthorizationStatus authorizationStatus() const override { return status_; }
    void requestAuthorization() override;
    void startUpdates(double desiredAccuracy, double distanceFilter) override;
    void stopUpdates() override;

private:
    bool ensureClient();
    void configure(double desiredAccuracy, double distanceFilter);
    void startClient();
    void started(const sdbus::Error* error);
    void onLocationUpdated(const sdbus::ObjectPath& path);
    void readLocation(const std::map<std::string, sdbus::Variant>& properties);
    void setStatus(AuthorizationStatus status);
    void restricted(const std::string& why);

    std::string desktopId_;
    Events events_;
    std::atomic<AuthorizationStatus> status_{AuthorizationStatus::NotDetermined};
    std::unique_ptr<sdbus::IConnection> connection_;
    std::unique_ptr<sdbus::IProxy> client_;

    std::mutex mutex_;
    bool wanted_ = false;
    std::unique_ptr<sdbus::IProxy> location_;
};

} // namespace platform::location
