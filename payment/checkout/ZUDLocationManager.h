#pragma once

#include "payment/webservice/KLVWebService.h"
#include "platform/dispatch/Queue.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/location/LocationManager.h"

#include <memory>
#include <optional>
#include <vector>

namespace payment {

inline constexpr const char* ZUDLocationManagerNotificationNameAuthorized =
    "ZUDLocationManagerNotificationNameAuthorized";
inline constexpr const char* ZUDLocationManagerNotificationNameDenied =
    "ZUDLocationManagerNotificationNameDenied";
inline constexpr const char* kUIApplicationDidEnterBackgroundNotification =
    "UIApplicationDidEnterBackgroundNotification";
inline constexpr const char* kUIApplicationWillEnterForegroundNotification =
    "UIApplicationWillEnterForegroundNotification";

// Keeps one good, recent position of the device and hands it to the web service, which sends
// it with back-end calls. Main queue only: the platform reports there and the timer runs there.
class ZUDLocationManager : public platform::location::LocationManagerDelegate,
                           public std::enable_shared_from_this<ZUDLocationManager> {
public:
    using Location = platform::location::Location;

    static constexpr double kRefreshPeriod = 300.0;
    static constexpr double kRecentAge = 60.0;
    static constexpr double kTimerRefreshAge = 225.0;
    static constexpr double kGoodAccuracy = 40.0;
    static constexpr double kMovementThreshold = 50.0;
    static constexpr double kAccuracyImprovement = 0.8;
    static constexpr unsigned long kMaximumSubsequentUpdates = 21;

    // The process's one manager, handing positions to the default web service; it starts
    // updating as soon as it is made.
    static ZUDLocationManager& sharedManager();
    // A manager of its own that hands positions to `webService` and has not started.
    static std::shared_ptr<ZUDLocationManager> create(KLVWebService& webService);
    ~ZUDLocationManager() override;
    ZUDLocationManager(const ZUDLocationManager&) = delete;
    ZUDLocationManager& operator=(const ZUDLocationManager&) = delete;

    static bool hasSufficientAuthorizationStatus();
    static bool isSufficientAuthorizationStatus(int status);

    const std::optional<Location>& location() const { return location_; }
    unsigned long numberOfSubsequentUpdates() const { return numberOfSubsequentUpdates_; }
    bool hasUpdateTimer() const { return updateTimer_.has_value(); }

    void startUpdatingLocation();
    // The flag has no effect; callers pass whether an alert would be welcome.
    void startUpdatingLocationShowingAlert(bool showAlert);
    void stopUpdatingLocation();
    void stopUpdatingLocationIfSufficient();

    bool isRecentLocation(const std::optional<Location>& location) const;
    // Whether the fix is younger than the absolute value of `seconds`.
    bool location(const std::optional<Location>& location, double seconds) const;
    bool shouldUpdateWithLocation(const std::optional<Location>& candidate) const;
    void updateLocationWithLocation(const Location& location);
    void updateWebService();

    void startUpdateTimer();
    void invalidateTimer();
    void updateTimerFired();

    void locationManagerDidUpdateToLocation(platform::location::LocationManager&,
                                            const Location& newLocation,
                                            const std::optional<Location>& oldLocation) override;
    void locationManagerDidFailWithError(platform::location::LocationManager&,
                                         const platform::Error& error) override;
    void locationManagerDidChangeAuthorizationStatus(
        platform::location::LocationManager&,
        platform::location::AuthorizationStatus status) override;

    void applicationDidEnterBackground();
    void applicationWillEnterForeground();

private:
    explicit ZUDLocationManager(KLVWebService& webService);
    platform::location::LocationManager& locationManager();
    void setupNotifications();
    void removeNotifications();
    void scheduleTimerTick();
    void noteRefusal(platform::location::AuthorizationStatus status);

    KLVWebService& webService_;
    std::optional<Location> location_;
    std::shared_ptr<platform::location::LocationManager> locationManager_;
    std::optional<platform::TimerId> updateTimer_;
    unsigned long numberOfSubsequentUpdates_ = 0;
    std::vector<platform::NotificationCenter::ObserverId> observers_;
};

} // namespace payment
