#pragma once

#include "platform/location/LocationBackend.h"

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace platform::location {

class LocationManager;

// The process's one positioning service and the managers that share it. Its events reach the
// managers on the main queue; everything but the backend's pointer is touched there only.
class LocationHub {
public:
    static LocationHub& shared();

    void setBackend(std::shared_ptr<LocationBackend> backend);
    std::shared_ptr<LocationBackend> backend();

    void add(const std::shared_ptr<LocationManager>& manager);
    void remove(const LocationManager* manager);
    // Starts or stops the service as the managers' updating flags say.
    void updatingChanged(const LocationManager& changed);
    const std::optional<Location>& lastLocation() const { return last_; }

private:
    LocationHub() = default;
    LocationBackend::Events eventsFor(const std::shared_ptr<LocationBackend>& backend);
    bool isCurrent(const std::shared_ptr<LocationBackend>& backend);
    std::vector<std::shared_ptr<LocationManager>> managers(bool updatingOnly);
    void deliver(const Location& location);

    std::mutex mutex_;
    std::shared_ptr<LocationBackend> backend_;
    std::vector<std::weak_ptr<LocationManager>> managers_;
    std::optional<Location> last_;
    bool running_ = false;
};

} // namespace platform::location
