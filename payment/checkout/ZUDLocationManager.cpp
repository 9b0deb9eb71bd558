/*
 * Feeds the web service with the device's position. A start arms a repeating timer and asks for a
 * fix; what the platform then reports passes shouldUpdateWithLocation, is stored in location_ and
 * is handed on at once. Updates stop once the stored fix is good and recent or the update cap is
 * reached, and a later timer tick asks again when that fix has aged. Going to the background drops
 * the timer and the platform's manager; returning to the foreground builds both anew if
 * authorization still holds.
 */
#include "payment/checkout/ZUDLocationManager.h"

#include "payment/webservice/NRVCashierWebService.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/foundation/Log.h"

#include <cmath>

namespace payment {

using platform::location::AuthorizationStatus;
using platform::location::LocationManager;

namespace {
// The web service sends wall-clock times; the fix keeps its age from the main queue's clock.
KLVLocation webServiceLocation(const platform::location::Location& fix) {
    // The two clocks need not share an epoch, so the age is what carries over: a fix 12 s old on
    // the queue's clock is sent as the wall-clock time 12 s ago.
    auto age = platform::mainQueue().clock().now() - fix.timestamp;
    return KLVLocation{fix.latitude, fix.longitude, fix.horizontalAccuracy,
                       std::chrono::system_clock::now() -
                           std::chrono::duration_cast<std::chrono::system_clock::duration>(age)};
}
} // namespace

ZUDLocationManager& ZUDLocationManager::sharedManager() {
    static std::shared_ptr<ZUDLocationManager> shared = [] {
        auto manager = create(NRVCashierWebService::defaultService());
        manager->startUpdatingLocation();
        return manager;
    }();
    return *shared;
}

std::shared_ptr<ZUDLocationManager> ZUDLocationManager::create(KLVWebService& webService) {
    // The constructor is private, which rules out make_shared. Shared ownership is required: the
    // delegate, the timer and the observers rely on weak_from_this, which yields an empty pointer
    // for an object no shared_ptr owns.
    return std::shared_ptr<ZUDLocationManager>(new ZUDLocationManager(webService));
}

ZUDLocationManager::ZUDLocationManager(KLVWebService& webService) : webService_(webService) {}

ZUDLocationManager::~ZUDLocationManager() {
    // Tests the member instead of calling locationManager(), which would create a platform manager
    // just to stop it.
    if (locationManager_) {
        locationManager_->setDelegate({});
        locationManager_->stopUpdatingLocation();
    }
    removeNotifications();
    invalidateTimer();
}

bool ZUDLocationManager::hasSufficientAuthorizationStatus() {
    return isSufficientAuthorizationStatus(
        static_cast<int>(LocationManager::authorizationStatus()));
}

bool ZUDLocationManager::isSufficientAuthorizationStatus(int status) {
    return status == static_cast<int>(AuthorizationStatus::AuthorizedAlways) ||
           status == static_cast<int>(AuthorizationStatus::AuthorizedWhenInUse);
}

// Creates the platform's manager on first use, and again after applicationDidEnterBackground has
// dropped it, so the delegate and both settings must be applied here and not once in the
// constructor.
LocationManager& ZUDLocationManager::locationManager() {
    if (!locationManager_) {
        locationManager_ = LocationManager::create();
        locationManager_->setDelegate(weak_from_this());
        locationManager_->setDesiredAccuracy(platform::location::kAccuracyNearestTenMeters);
        locationManager_->setDistanceFilter(kMovementThreshold);
    }
    return *locationManager_;
}

void ZUDLocationManager::startUpdatingLocation() {
    // While the user has not decided, this does no more than ask. The answer arrives in
    // locationManagerDidChangeAuthorizationStatus, which calls this method again if access was
    // granted.
    if (LocationManager::authorizationStatus() == AuthorizationStatus::NotDetermined) {
        locationManager().requestWhenInUseAuthorization();
        return;
    }
    startUpdateTimer();
    numberOfSubsequentUpdates_ = 0;
    startUpdatingLocationShowingAlert(false);
}

void ZUDLocationManager::startUpdatingLocationShowingAlert(bool) {
    if (!hasSufficientAuthorizationStatus()) {
        noteRefusal(LocationManager::authorizationStatus());
        invalidateTimer();
        return;
    }
    // A stored fix younger than 60 s and sharper than 40 m makes a new request pointless, so the
    // receiver stays off.
    if (isRecentLocation(location_) && location_->horizontalAccuracy < kGoodAccuracy) {
        return;
    }
    auto known = locationManager().location();
    if (isRecentLocation(known)) {
        if (shouldUpdateWithLocation(known)) {
            updateLocationWithLocation(*known);
        }
        return;
    }
    // The cap counts the updates of this run of the platform's updates, however it was started.
    numberOfSubsequentUpdates_ = 0;
    locationManager().startUpdatingLocation();
    setupNotifications();
}

// The application's background and foreground events stay observed: were they dropped here,
// the return to the foreground after a trip to the background would go unheard and the
// position would never be refreshed again, and a timer left running would ask for it while the
// app is in the background.
void ZUDLocationManager::stopUpdatingLocation() {
    if (locationManager_) {
        locationManager_->stopUpdatingLocation();
    }
}

void ZUDLocationManager::stopUpdatingLocationIfSufficient() {
    // Without an accepted fix the cap does not apply and updates run on. With one, a 30 m fix 10 s
    // old stops them at once, while a 90 m fix lets them run until the 21st update.
    if (!location_) {
        return;
    }
    bool good = location_->horizontalAccuracy <= kGoodAccuracy && isRecentLocation(location_);
    if (numberOfSubsequentUpdates_ >= kMaximumSubsequentUpdates || good) {
        stopUpdatingLocation();
    }
}

bool ZUDLocationManager::isRecentLocation(const std::optional<Location>& location) const {
    return this->location(location, kRecentAge);
}

bool ZUDLocationManager::location(const std::optional<Location>& location, double seconds) const {
    if (!location) {
        return false;
    }
    // The comparison is strict, so a fix aged exactly `seconds` no longer counts. One stamped
    // ahead of the clock has a negative age and does count.
    auto age = platform::mainQueue().clock().now() - location->timestamp;
    return age < platform::seconds(std::fabs(seconds));
}

bool ZUDLocationManager::shouldUpdateWithLocation(const std::optional<Location>& candidate) const {
    // A negative accuracy marks a fix without a usable position; it must not pass as precise.
    if (!candidate || !candidate->hasValidCoordinate() || candidate->horizontalAccuracy < 0) {
        return false;
    }
    if (!location_) {
        return true;
    }
    // Drops a fix that is delivered twice or arrives late, so the stored position never goes back
    // in time through this check.
    if (candidate->timestamp <= location_->timestamp) {
        return false;
    }
    // A newer fix within 40 m wins even over a sharper one: 35 m replaces 10 m, because being
    // current matters more at this precision.
    if (candidate->horizontalAccuracy <= kGoodAccuracy) {
        return true;
    }
    // Past 40 m, a newer fix must show real movement or a clear gain. With 60 m stored, a 100 m
    // fix taken 70 m away passes, since 70 > 50 and 100 <= 120; at the same spot it would need to
    // be below 48 m.
    bool moved = candidate->distanceFrom(*location_) > kMovementThreshold &&
                 candidate->horizontalAccuracy <= 2 * location_->horizontalAccuracy;
    bool sharper =
        candidate->horizontalAccuracy < kAccuracyImprovement * location_->horizontalAccuracy;
    return moved || sharper;
}

void ZUDLocationManager::updateLocationWithLocation(const Location& location) {
    // An equal fix leaves the stored one alone but is still handed to the web service.
    if (location_ != location) {
        location_ = location;
    }
    updateWebService();
}

void ZUDLocationManager::updateWebService() {
    if (location_) {
        webService_.setLocation(webServiceLocation(*location_));
    }
}

void ZUDLocationManager::startUpdateTimer() {
    if (updateTimer_ || !hasSufficientAuthorizationStatus()) {
        return;
    }
    scheduleTimerTick();
}

void ZUDLocationManager::scheduleTimerTick() {
    // The queue holds this closure for up to 300 s; the weak pointer keeps a pending tick from
    // prolonging the manager's life.
    std::weak_ptr<ZUDLocationManager> weak = weak_from_this();
    updateTimer_ = platform::mainQueue().after(platform::seconds(kRefreshPeriod), [weak] {
        if (auto self = weak.lock()) {
            // Re-arm before the work. If authorization is gone, updateTimerFired ends in
            // invalidateTimer, which must cancel the tick just scheduled; in the reverse order the
            // timer would be armed again after that and keep running.
            self->scheduleTimerTick();
            self->updateTimerFired();
        }
    });
}

void ZUDLocationManager::invalidateTimer() {
    if (updateTimer_) {
        platform::mainQueue().cancel(*updateTimer_);
        updateTimer_.reset();
    }
}

void ZUDLocationManager::updateTimerFired() {
    // Ticks come every 300 s, so a fix taken 100 s after one tick is 200 s old at the next and is
    // kept; one taken 50 s after it is 250 s old and is refreshed.
    if (!location(location_, kTimerRefreshAge)) {
        startUpdatingLocationShowingAlert(true);
    }
}

void ZUDLocationManager::locationManagerDidUpdateToLocation(LocationManager&,
                                                            const Location& newLocation,
                                                            const std::optional<Location>&) {
    // Counts rejected fixes too, so a run of poor ones still reaches the cap once some position is
    // stored.
    ++numberOfSubsequentUpdates_;
    if (shouldUpdateWithLocation(newLocation)) {
        updateLocationWithLocation(newLocation);
    }
    stopUpdatingLocationIfSufficient();
}

void ZUDLocationManager::locationManagerDidFailWithError(LocationManager&,
                                                         const platform::Error& error) {
    // Other errors leave the updates running, as a later fix may still arrive.
    if (error.is(platform::location::kLocationErrorDomain, platform::location::LocationDenied)) {
        stopUpdatingLocation();
    }
}

void ZUDLocationManager::locationManagerDidChangeAuthorizationStatus(LocationManager&,
                                                                     AuthorizationStatus status) {
    // Runs for every status, so a grant after an earlier refusal clears the refusal at the web
    // service.
    noteRefusal(status);
    auto& center = platform::NotificationCenter::defaultCenter();
    if (status == AuthorizationStatus::Denied) {
        invalidateTimer();
        stopUpdatingLocation();
        center.post(ZUDLocationManagerNotificationNameDenied, this);
    } else if (isSufficientAuthorizationStatus(static_cast<int>(status))) {
        startUpdatingLocation();
        center.post(ZUDLocationManagerNotificationNameAuthorized, this);
    }
}

// A login waits for a position only while one may still come.
void ZUDLocationManager::noteRefusal(AuthorizationStatus status) {
    webService_.setLocationRefused(status == AuthorizationStatus::Denied ||
                                   status == AuthorizationStatus::Restricted);
}

void ZUDLocationManager::applicationDidEnterBackground() {
    invalidateTimer();
    stopUpdatingLocation();
    if (locationManager_) {
        // The delegate is cleared before the release, so that the old manager cannot report here
        // if something else still holds it.
        locationManager_->setDelegate({});
        locationManager_.reset();
    }
}

void ZUDLocationManager::applicationWillEnterForeground() {
    // Without this check an undecided status would make startUpdatingLocation prompt the user on a
    // return to the foreground.
    if (hasSufficientAuthorizationStatus()) {
        startUpdatingLocation();
    }
}

// Registered once however often updates restart, so that each event is handled once; kept
// until the manager ends.
void ZUDLocationManager::setupNotifications() {
    if (!observers_.empty()) {
        return;
    }
    auto& center = platform::NotificationCenter::defaultCenter();
    // The center keeps these closures until they are removed, and the destructor is what removes
    // them. A strong capture would keep the manager alive and so prevent that.
    std::weak_ptr<ZUDLocationManager> weak = weak_from_this();
    observers_.push_back(
        center.addObserver(kUIApplicationDidEnterBackgroundNotification, [weak](const auto&) {
            if (auto self = weak.lock()) {
                self->applicationDidEnterBackground();
            }
        }));
    observers_.push_back(
        center.addObserver(kUIApplicationWillEnterForegroundNotification, [weak](const auto&) {
            if (auto self = weak.lock()) {
                self->applicationWillEnterForeground();
            }
        }));
}

void ZUDLocationManager::removeNotifications() {
    auto& center = platform::NotificationCenter::defaultCenter();
    for (auto id : observers_) {
        center.removeObserver(id);
    }
    observers_.clear();
}

} // namespace payment
