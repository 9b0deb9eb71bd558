/*
 * Drives the checkout's location manager with a scripted provider and a virtual clock, and checks
 * which fixes it accepts, when it starts and stops updates, and what it announces. Fixes, errors
 * and permission changes enter through the provider and reach the manager when the loop runs its
 * pending work. Results are read from the provider's counters, the web service's location
 * dictionary and the notifications collected by the fixture. Time passes only when a test advances
 * the loop, so ages and timer ticks are exact.
 */
#include "payment/checkout/ZUDLocationManager.h"
#include "platform/dispatch/HeadlessLoop.h"
#include "platform/location/TestLocationProvider.h"

#include <gtest/gtest.h>

namespace payment {
namespace {

using platform::location::AuthorizationStatus;
using platform::location::Location;
using platform::location::TestLocationProvider;

constexpr double kLatitude = 52.52;
constexpr double kLongitude = 13.405;
// Metres northwards as degrees of latitude.
constexpr double kDegreesPerMetre = 1.0 / 111194.9;

class LocationManagerTest : public ::testing::Test {
protected:
    platform::HeadlessLoop loop;
    std::shared_ptr<TestLocationProvider> provider = std::make_shared<TestLocationProvider>();
    KLVWebService webService;
    std::shared_ptr<ZUDLocationManager> manager;
    std::vector<std::pair<std::string, const void*>> posted;
    std::vector<platform::NotificationCenter::ObserverId> observers;

    // The provider becomes the backend and permission is granted before the manager is created, so
    // a test can call startUpdatingLocation and get updates at once. A test about permission
    // presets another status first.
    void SetUp() override {
        platform::location::LocationManager::setBackend(provider);
        provider->presetAuthorizationStatus(AuthorizationStatus::AuthorizedWhenInUse);
        manager = ZUDLocationManager::create(webService);
        auto& center = platform::NotificationCenter::defaultCenter();
        for (const char* name : {ZUDLocationManagerNotificationNameAuthorized,
                                 ZUDLocationManagerNotificationNameDenied}) {
            // The sender is kept as a bare address, only to be compared with the manager's. The
            // callback captures the fixture, and the default centre outlives it, which is why
            // TearDown removes each observer.
            observers.push_back(center.addObserver(name, [this](const platform::Notification& n) {
                posted.emplace_back(n.name, n.sender);
            }));
        }
    }
    void TearDown() override {
        for (auto id : observers) {
            platform::NotificationCenter::defaultCenter().removeObserver(id);
        }
    }

    // A fix `age` seconds old, `north` metres north of the reference point.
    Location fix(double age, double accuracy, double north = 0) {
        // Moving 80 metres north adds 80 / 111194.9, about 0.00072 degrees, to the latitude; the
        // longitude stays. The time stamp counts back from the loop's clock, so a larger age means
        // an older fix.
        return {kLatitude + north * kDegreesPerMetre, kLongitude, accuracy,
                loop.now() - platform::seconds(age)};
    }
    // Running the pending work lets the fix reach the manager before the caller checks anything.
    void deliver(const Location& location) {
        provider->deliver(location);
        loop.runPending();
    }
};

struct Candidate {
    const char* name;
    std::optional<double> heldAccuracy; // none: nothing held yet
    // A negative value makes the candidate older than the held fix: -5 gives an age of 25 seconds
    // against the held 20.
    double newer;                       // seconds after the held fix
    double accuracy;
    double north;
    bool accepted;
};

TEST_F(LocationManagerTest, AcceptsCandidatesAsTheRulesSay) {
    // Two limits depend on the held accuracy. With 40 held, a fix 80 metres away passes at 60 but
    // not at 90, since twice 40 is 80. With 100 held, an unmoved fix must be below 0.8 * 100 = 80,
    // so 79 passes and 80 does not. A time stamp that is not newer rules a fix out before accuracy
    // counts.
    const Candidate cases[] = {
        {"first fix is taken whatever its accuracy", std::nullopt, 0, 900, 0, true},
        {"precise and newer, far away", 40, 10, 30, 5000, true},
        {"exactly the good accuracy", 40, 10, 40, 0, true},
        {"moved, no worse than twice the held accuracy", 40, 10, 60, 80, true},
        {"moved, but worse than twice the held accuracy", 40, 10, 90, 80, false},
        {"not moved and not sharp enough", 40, 10, 60, 20, false},
        {"not moved, sharper than 0.8 of the held accuracy", 100, 10, 79, 0, true},
        {"not moved, exactly 0.8 of the held accuracy", 100, 10, 80, 0, false},
        {"same time, even when more accurate", 40, 0, 5, 0, false},
        {"older, even when more accurate", 40, -5, 5, 0, false},
        {"no usable position (negative accuracy)", 40, 10, -1, 0, false},
        {"no usable position, nothing held", std::nullopt, 0, -1, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new manager for each case, so that no fix held in an earlier case affects the
        // comparison.
        manager = ZUDLocationManager::create(webService);
        if (c.heldAccuracy) {
            manager->updateLocationWithLocation(fix(20, *c.heldAccuracy));
        }
        EXPECT_EQ(manager->shouldUpdateWithLocation(fix(20 - c.newer, c.accuracy, c.north)),
                  c.accepted);
    }
    EXPECT_FALSE(manager->shouldUpdateWithLocation(std::nullopt));
    // Latitude 91 lies outside the range of -90 to 90. Time and accuracy are fine here, so the
    // coordinate alone causes the refusal.
    EXPECT_FALSE(manager->shouldUpdateWithLocation(Location{91, 0, 10, loop.now()}));
}

// The limit of 60 seconds is exclusive: 59 is recent, 60 is not. With -225 as the second argument,
// a fix 100 seconds old still counts.
TEST_F(LocationManagerTest, AgesCountFromTheMainQueuesClock) {
    EXPECT_TRUE(manager->isRecentLocation(fix(59, 10)));
    EXPECT_FALSE(manager->isRecentLocation(fix(60, 10)));
    EXPECT_FALSE(manager->isRecentLocation(std::nullopt));
    EXPECT_TRUE(manager->location(fix(100, 10), -225.0));
}

// The held fix is 30 seconds old and accurate to 35 metres, so the provider is never started. The
// timer runs all the same, so that a later tick can ask again once the fix has aged.
TEST_F(LocationManagerTest, AGoodRecentHeldFixNeedsNoUpdates) {
    manager->updateLocationWithLocation(fix(30, 35));
    manager->startUpdatingLocation();
    EXPECT_EQ(provider->updateStarts(), 0);
    EXPECT_TRUE(manager->hasUpdateTimer());
}

TEST_F(LocationManagerTest, AGoodFixIsHandedToTheWebServiceAndStopsUpdates) {
    manager->startUpdatingLocation();
    ASSERT_TRUE(provider->isUpdating());
    EXPECT_EQ(provider->desiredAccuracy(), 10.0);
    EXPECT_EQ(provider->distanceFilter(), 50.0);

    deliver(fix(0, 120));
    EXPECT_TRUE(provider->isUpdating());
    // Without this second both fixes would carry the same time, and a fix that is not newer than
    // the held one is refused however accurate it is.
    loop.advance(platform::seconds(1));
    deliver(fix(0, 30, 500));
    EXPECT_FALSE(provider->isUpdating());
    ASSERT_TRUE(manager->location());
    EXPECT_EQ(manager->location()->horizontalAccuracy, 30);
    auto sent = webService.locationDictionary();
    // The web service must hold the second fix, 500 metres north, and not the poor first one.
    EXPECT_DOUBLE_EQ(sent.value("lat", 0.0), kLatitude + 500 * kDegreesPerMetre);
    EXPECT_DOUBLE_EQ(sent.value("lon", 0.0), kLongitude);
    EXPECT_DOUBLE_EQ(sent.value("horizontal_accuracy", 0.0), 30.0);
}

// Poor fixes only: the 21st update of a run stops it, and a run the timer starts again has its
// own 21 updates.
TEST_F(LocationManagerTest, TheTwentyFirstUpdateOfARunStopsIt) {
    manager->startUpdatingLocation();
    // The clock stands still, so the fixes after the first are no newer than the held one and
    // would be refused. They count towards the 21 all the same: the limit is on updates received,
    // not on fixes accepted.
    for (int i = 0; i < 20; ++i) {
        deliver(fix(0, 500));
    }
    EXPECT_TRUE(provider->isUpdating());
    deliver(fix(0, 500));
    EXPECT_FALSE(provider->isUpdating());

    // The timer outlives the stopped run and ticks at 300 seconds. The second start shows that it
    // began a new run rather than resuming the old one.
    loop.advance(platform::seconds(300));
    ASSERT_TRUE(provider->isUpdating());
    EXPECT_EQ(provider->updateStarts(), 2);
    for (int i = 0; i < 20; ++i) {
        deliver(fix(0, 500));
    }
    EXPECT_TRUE(provider->isUpdating());
    deliver(fix(0, 500));
    EXPECT_FALSE(provider->isUpdating());
}

TEST_F(LocationManagerTest, ATimerTickAsksAgainOnlyForAnOldFix) {
    struct Tick {
        double fixTakenAfter; // seconds after the start; the tick comes at 300 s
        bool restarts;
    };
    // At the tick the first fix is 300 - 100 = 200 seconds old and still good enough; the second
    // is 300 - 70 = 230 seconds old and makes the manager ask again.
    for (Tick t : {Tick{100, false}, Tick{70, true}}) {
        SCOPED_TRACE(t.fixTakenAfter);
        manager = ZUDLocationManager::create(webService);
        manager->startUpdatingLocation();
        // The provider is shared by both rounds and its counter keeps growing, so the restart is
        // measured against the count taken here.
        int starts = provider->updateStarts();
        loop.advance(platform::seconds(t.fixTakenAfter));
        deliver(fix(0, 30));
        ASSERT_FALSE(provider->isUpdating());
        loop.advance(platform::seconds(300 - t.fixTakenAfter));
        EXPECT_EQ(provider->isUpdating(), t.restarts);
        EXPECT_EQ(provider->updateStarts(), starts + (t.restarts ? 1 : 0));
        // The second round ends with updates running. Stopping them leaves nothing active when the
        // manager is replaced or the test ends.
        manager->stopUpdatingLocation();
    }
}

TEST_F(LocationManagerTest, PermissionChangesAreAnnounced) {
    provider->presetAuthorizationStatus(AuthorizationStatus::NotDetermined);
    // While permission is undecided, starting only asks for it. Neither updates nor the timer
    // begin until the answer comes, and then both start without another call to
    // startUpdatingLocation.
    manager->startUpdatingLocation();
    EXPECT_EQ(provider->authorizationRequests(), 1);
    EXPECT_FALSE(provider->isUpdating());
    EXPECT_FALSE(manager->hasUpdateTimer());

    provider->setAuthorizationStatus(AuthorizationStatus::AuthorizedWhenInUse);
    loop.runPending();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].first, "ZUDLocationManagerNotificationNameAuthorized");
    EXPECT_EQ(posted[0].second, manager.get());
    EXPECT_TRUE(provider->isUpdating());
    EXPECT_TRUE(manager->hasUpdateTimer());

    // Restricted is announced under neither name, so the count stays at one. Denied is announced,
    // and it ends both the updates and the timer.
    provider->setAuthorizationStatus(AuthorizationStatus::Restricted);
    loop.runPending();
    EXPECT_EQ(posted.size(), 1u);

    provider->setAuthorizationStatus(AuthorizationStatus::Denied);
    loop.runPending();
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[1].first, "ZUDLocationManagerNotificationNameDenied");
    EXPECT_EQ(posted[1].second, manager.get());
    EXPECT_FALSE(provider->isUpdating());
    EXPECT_FALSE(manager->hasUpdateTimer());
}

TEST_F(LocationManagerTest, OnlyTheDeniedErrorStopsUpdates) {
    using namespace platform::location;
    manager->startUpdatingLocation();
    // A network failure may pass, so updates go on; a denial in the same error domain ends them.
    provider->fail(platform::Error(kLocationErrorDomain, LocationNetwork));
    loop.runPending();
    EXPECT_TRUE(provider->isUpdating());
    provider->fail(platform::Error(kLocationErrorDomain, LocationDenied));
    loop.runPending();
    EXPECT_FALSE(provider->isUpdating());
}

// Every return to the foreground restarts updates, not only the first.
TEST_F(LocationManagerTest, BackgroundEndsTimerAndUpdatesAndForegroundRestartsThem) {
    auto& center = platform::NotificationCenter::defaultCenter();
    manager->startUpdatingLocation();
    for (int trip = 1; trip <= 2; ++trip) {
        SCOPED_TRACE(trip);
        // The checks follow without running the loop, so the manager has to react while the
        // notification is being posted. Each trip adds one start to the first, which gives 2 and
        // then 3.
        center.post(kUIApplicationDidEnterBackgroundNotification);
        EXPECT_FALSE(provider->isUpdating());
        EXPECT_FALSE(manager->hasUpdateTimer());
        center.post(kUIApplicationWillEnterForegroundNotification);
        EXPECT_TRUE(provider->isUpdating());
        EXPECT_TRUE(manager->hasUpdateTimer());
        EXPECT_EQ(provider->updateStarts(), trip + 1);
    }
}

} // namespace
} // namespace payment
