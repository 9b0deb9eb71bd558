/*
 * Turns GeoClue2 on the system bus into position fixes and authorization changes, reported through
 * the handlers given to start. That call must come first: without its connection no client is
 * made, and the client itself waits for the first request. Authorization is learned from the reply
 * to Start, while each LocationUpdated signal leads to a GetAll on the new location object, whose
 * reply becomes a fix. Replies and signals arrive on the connection's event loop thread, so
 * wanted_, which says whether fixes are still asked for, is read and written under mutex_.
 */
#include "platform/location/GeoClueBackend.h"

#include "platform/dispatch/MainQueue.h"
#include "platform/foundation/Log.h"

#include <cmath>

namespace platform::location {

namespace {
constexpr const char* kBus = "org.freedesktop.GeoClue2";
constexpr const char* kManagerPath = "/org/freedesktop/GeoClue2/Manager";
constexpr const char* kManager = "org.freedesktop.GeoClue2.Manager";
constexpr const char* kClient = "org.freedesktop.GeoClue2.Client";
constexpr const char* kLocation = "org.freedesktop.GeoClue2.Location";
constexpr const char* kProperties = "org.freedesktop.DBus.Properties";
constexpr const char* kAccessDenied = "org.freedesktop.DBus.Error.AccessDenied";

// GeoClue2's accuracy levels.
constexpr uint32_t kLevelNone = 0;
constexpr uint32_t kLevelCountry = 1;
constexpr uint32_t kLevelCity = 4;
constexpr uint32_t kLevelNeighborhood = 5;
constexpr uint32_t kLevelStreet = 6;
constexpr uint32_t kLevelExact = 8;

// Bounds are inclusive and tested from the finest up, so zero or a negative accuracy gives the
// exact level. Twice kAccuracyKilometer passes the first three tests and gives city (4); four
// times gives country (1).
uint32_t levelFor(double desiredAccuracy) {
    if (desiredAccuracy <= kAccuracyNearestTenMeters) {
        return kLevelExact;
    }
    if (desiredAccuracy <= kAccuracyHundredMeters) {
        return kLevelStreet;
    }
    if (desiredAccuracy <= kAccuracyKilometer) {
        return kLevelNeighborhood;
    }
    return desiredAccuracy <= 3 * kAccuracyKilometer ? kLevelCity : kLevelCountry;
}

// A missing property and one of another type both come back empty, so get is not reached with a
// type that would make it throw.
template <typename T>
std::optional<T> valueOf(const std::map<std::string, sdbus::Variant>& props,
                         const std::string& name) {
    auto it = props.find(name);
    if (it == props.end() || !it->second.containsValueOfType<T>()) {
        return std::nullopt;
    }
    return it->second.get<T>();
}

// The service stamps fixes with the wall clock; the fix keeps its age on the main queue's clock.
TimePoint mainClockTime(uint64_t seconds, uint64_t micros) {
    auto taken = std::chrono::system_clock::time_point(std::chrono::seconds(seconds) +
                                                       std::chrono::microseconds(micros));
    // The two clocks share no epoch, so only the age carries over. A stamp of 100 s and 250000 µs
    // read at 102.25 s is 2 s old and lands 2 s before the main clock's now. A stamp ahead of the
    // wall clock counts as age zero, which keeps a fix out of the future.
    auto age = std::max(std::chrono::system_clock::duration::zero(),
                        std::chrono::system_clock::now() - taken);
    return mainQueue().clock().now() - std::chrono::duration_cast<Duration>(age);
}
} // namespace

GeoClueBackend::GeoClueBackend(std::string desktopId) : desktopId_(std::move(desktopId)) {}

// The loop ends first because the handlers it runs capture this.
GeoClueBackend::~GeoClueBackend() {
    if (connection_) {
        connection_->leaveEventLoop();
    }
}

void GeoClueBackend::start(Events events) {
    // Stored before connecting, since a failure below already reports through it.
    events_ = std::move(events);
    try {
        connection_ = sdbus::createSystemBusConnection();
        connection_->enterEventLoopAsync();
    } catch (const sdbus::Error& e) {
        connection_.reset();
        restricted("the system bus is not reachable: " + e.getMessage());
    }
}

void GeoClueBackend::restricted(const std::string& why) {
    log("Location: " + why);
    setStatus(AuthorizationStatus::Restricted);
}

void GeoClueBackend::setStatus(AuthorizationStatus status) {
    // The exchange yields the former status, so repeating the same one raises no second event.
    if (status_.exchange(status) != status) {
        events_.authorizationChanged(status);
    }
}

// A finished client is reused. After a failure the next call tries again, unless start got no
// connection.
bool GeoClueBackend::ensureClient() {
    if (client_) {
        return true;
    }
    if (!connection_) {
        return false;
    }
    try {
        auto manager = sdbus::createProxy(*connection_, kBus, kManagerPath);
        uint32_t available =
            manager->getProperty("AvailableAccuracyLevel").onInterface(kManager).get<uint32_t>();
        if (available == kLevelNone) {
            restricted("GeoClue2 offers no position on this machine");
            return false;
        }
        sdbus::ObjectPath path;
        manager->callMethod("GetClient").onInterface(kManager).storeResultsTo(path);
        client_ = sdbus::createProxy(*connection_, kBus, path);
        client_->uponSignal("LocationUpdated")
            .onInterface(kClient)
            .call([this](const sdbus::ObjectPath&, const sdbus::ObjectPath& fresh) {
                onLocationUpdated(fresh);
            });
        // The signal handler takes effect here, ahead of any Start, so the first fix is not
        // missed.
        client_->finishRegistration();
        // GeoClue2 authorizes a client by its desktop id, so this has to be set before Start.
        client_->setProperty("DesktopId").onInterface(kClient).toValue(desktopId_);
        return true;
    } catch (const sdbus::Error& e) {
        // A half-prepared client is dropped, so a non-null client_ means one that is ready to
        // start.
        client_.reset();
        restricted("GeoClue2 is not reachable: " + e.getName() + ": " + e.getMessage());
        return false;
    }
}

// Asks by starting the client; wanted_ is left as it is, so started stops the client again if no
// updates were requested.
void GeoClueBackend::requestAuthorization() {
    if (ensureClient()) {
        startClient();
    }
}

void GeoClueBackend::startUpdates(double desiredAccuracy, double distanceFilter) {
    {
        std::lock_guard lock(mutex_);
        // Set before Start is sent, because its reply reads the flag on another thread and would
        // otherwise stop the client.
        wanted_ = true;
    }
    if (ensureClient()) {
        configure(desiredAccuracy, distanceFilter);
        startClient();
    }
}

void GeoClueBackend::configure(double desiredAccuracy, double distanceFilter) {
    // Converting a double outside the range of uint32_t is undefined, hence the clamp: -1 becomes
    // 0, and 12.7 is cut to 12.
    auto threshold = static_cast<uint32_t>(std::clamp(distanceFilter, 0.0, 4294967295.0));
    try {
        client_->setProperty("RequestedAccuracyLevel")
            .onInterface(kClient)
            .toValue(levelFor(desiredAccuracy));
        client_->setProperty("DistanceThreshold").onInterface(kClient).toValue(threshold);
    } catch (const sdbus::Error& e) {
        // Refused settings do not prevent the start; startUpdates goes on with whatever the client
        // has.
        log("Location: GeoClue2 refused the client's settings: " + e.getMessage());
    }
}

void GeoClueBackend::startClient() {
    try {
        client_->callMethodAsync("Start").onInterface(kClient).uponReplyInvoke(
            [this](const sdbus::Error* error) { started(error); });
    } catch (const sdbus::Error& e) {
        events_.failed(Error(kLocationErrorDomain, LocationUnknown, e.getMessage()));
    }
}

void GeoClueBackend::started(const sdbus::Error* error) {
    // Only a denial changes the status; other errors are reported as a failure and leave it alone.
    if (error && error->getName() == kAccessDenied) {
        setStatus(AuthorizationStatus::Denied);
        events_.failed(Error(kLocationErrorDomain, LocationDenied, error->getMessage()));
        return;
    }
    if (error) {
        events_.failed(Error(kLocationErrorDomain, LocationUnknown, error->getMessage()));
        return;
    }
    setStatus(AuthorizationStatus::AuthorizedWhenInUse);
    // Copied out so that the lock is released before stopUpdates takes it.
    bool wanted = false;
    {
        std::lock_guard lock(mutex_);
        wanted = wanted_;
    }
    // Started only to learn the agent's answer.
    if (!wanted) {
        stopUpdates();
    }
}

void GeoClueBackend::stopUpdates() {
    {
        std::lock_guard lock(mutex_);
        // Cleared before Stop is sent, so fixes still under way are dropped. The client is kept
        // for a later start.
        wanted_ = false;
    }
    if (!client_) {
        return;
    }
    try {
        client_->callMethodAsync("Stop").onInterface(kClient).uponReplyInvoke(
            [](const sdbus::Error* error) {
                if (error) {
                    log("Location: GeoClue2 did not stop: " + error->getMessage());
                }
            });
    } catch (const sdbus::Error& e) {
        log("Location: GeoClue2 stop not sent: " + e.getMessage());
    }
}

void GeoClueBackend::onLocationUpdated(const sdbus::ObjectPath& path) {
    std::lock_guard lock(mutex_);
    if (!wanted_) {
        return;
    }
    try {
        // Held in a member so the proxy outlives this function while its reply is pending; the
        // next fix replaces it.
        location_ = sdbus::createProxy(*connection_, kBus, path);
        location_->callMethodAsync("GetAll")
            .onInterface(kProperties)
            .withArguments(std::string(kLocation))
            .uponReplyInvoke([this](const sdbus::Error* error,
                                    const std::map<std::string, sdbus::Variant>& properties) {
                if (error) {
                    log("Location: unreadable GeoClue2 fix: " + error->getMessage());
                    return;
                }
                readLocation(properties);
            });
    } catch (const sdbus::Error& e) {
        log("Location: unreadable GeoClue2 fix: " + e.getMessage());
    }
}

void GeoClueBackend::readLocation(const std::map<std::string, sdbus::Variant>& properties) {
    auto latitude = valueOf<double>(properties, "Latitude");
    auto longitude = valueOf<double>(properties, "Longitude");
    auto accuracy = valueOf<double>(properties, "Accuracy");
    auto stamp = valueOf<sdbus::Struct<uint64_t, uint64_t>>(properties, "Timestamp");
    if (!latitude || !longitude || !accuracy || !stamp) {
        log("Location: GeoClue2 sent a fix without position, accuracy or time");
        return;
    }
    Location fix;
    fix.latitude = *latitude;
    fix.longitude = *longitude;
    // An accuracy that is infinite or not a number becomes -1, and the position is still
    // delivered.
    fix.horizontalAccuracy = std::isfinite(*accuracy) ? *accuracy : -1;
    fix.timestamp = mainClockTime(std::get<0>(*stamp), std::get<1>(*stamp));
    {
        std::lock_guard lock(mutex_);
        // Checked again because updates may have been stopped while GetAll was pending.
        if (!wanted_) {
            return;
        }
    }
    // Called with the lock released, so a handler can call stopUpdates without blocking on mutex_.
    events_.updated(fix);
}

} // namespace platform::location
