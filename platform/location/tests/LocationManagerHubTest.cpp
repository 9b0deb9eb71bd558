/*
 * Checks how managers share one service, with a scripted provider in place of a real one, and
 * checks the coordinate helpers. Provider calls only queue events, so each test runs the pending
 * work before it looks at the recorders. Managers and recorders are made in pairs, and the test
 * holds both because a manager keeps only a weak reference to its delegate.
 */
#include "platform/dispatch/HeadlessLoop.h"
#include "platform/location/TestLocationProvider.h"
#include "platform/location/tests/LocationRecorder.h"

#include <gtest/gtest.h>

using namespace platform;
using namespace platform::location;

namespace {

class SharedService : public ::testing::Test {
protected:
    HeadlessLoop loop;
    std::shared_ptr<TestLocationProvider> provider = std::make_shared<TestLocationProvider>();

    void SetUp() override { LocationManager::setBackend(provider); }

    Location fix(double latitude) { return {latitude, 13.4, 20.0, loop.now()}; }
    std::pair<std::shared_ptr<LocationManager>, std::shared_ptr<LocationRecorder>> make() {
        auto m = LocationManager::create();
        auto r = std::make_shared<LocationRecorder>();
        m->setDelegate(r);
        return {m, r};
    }
};

// The service runs while any manager updates; only updating managers get fixes and failures,
// every manager hears of permission changes.
TEST_F(SharedService, RunsWhileAnyManagerUpdates) {
    auto [a, ra] = make();
    auto [b, rb] = make();
    a->startUpdatingLocation();
    b->startUpdatingLocation();
    // One manager stops while the other still updates, so the provider has to keep running.
    b->stopUpdatingLocation();
    EXPECT_TRUE(provider->isUpdating());

    provider->deliver(fix(52.0));
    provider->fail(Error(kLocationErrorDomain, LocationNetwork));
    provider->setAuthorizationStatus(AuthorizationStatus::Denied);
    loop.runPending();
    EXPECT_EQ(ra->updates.size(), 1u);
    EXPECT_EQ(ra->failures.size(), 1u);
    EXPECT_TRUE(rb->updates.empty());
    EXPECT_TRUE(rb->failures.empty());
    EXPECT_EQ(rb->statuses, std::vector{AuthorizationStatus::Denied});
    // The stopped manager got no update but still reads the shared last fix. Equality includes the
    // timestamp, so this relies on the loop's clock standing still since the delivery.
    EXPECT_EQ(b->location(), fix(52.0));

    // Drops the last reference to the only updating manager; its destructor must stop the service.
    a.reset();
    EXPECT_FALSE(provider->isUpdating());
}

TEST_F(SharedService, EachFixComesWithThePreviousOne) {
    auto [m, r] = make();
    m->startUpdatingLocation();
    provider->deliver(fix(52.0));
    provider->deliver(fix(53.0));
    loop.runPending();
    ASSERT_EQ(r->updates.size(), 2u);
    EXPECT_FALSE(r->updates[0].old);
    EXPECT_EQ(r->updates[1].old, fix(52.0));
    EXPECT_EQ(r->updates[1].location, fix(53.0));
}

TEST_F(SharedService, AReplacedServiceIsNotHeard) {
    auto [m, r] = make();
    m->startUpdatingLocation();
    // The fix is queued but not yet delivered when the backend changes, which tests the check made
    // at delivery time.
    provider->deliver(fix(52.0));
    LocationManager::setBackend(std::make_shared<TestLocationProvider>());
    loop.runPending();
    EXPECT_TRUE(r->updates.empty());
    EXPECT_FALSE(m->location());
}

TEST(LocationDistance, GreatCircleMetres) {
    Location berlin{52.5200, 13.4050, 10, {}};
    Location potsdam{52.3906, 13.0645, 10, {}};
    // The points lie about 14.4 km apart north to south and 23.1 km east to west, which gives
    // roughly 27.2 km.
    EXPECT_NEAR(berlin.distanceFrom(potsdam), 27000, 500);
    EXPECT_DOUBLE_EQ(berlin.distanceFrom(berlin), 0.0);
    EXPECT_FALSE((Location{91, 0, 10, {}}.hasValidCoordinate()));
    EXPECT_FALSE((Location{0, 180.5, 10, {}}.hasValidCoordinate()));
    // The extreme values themselves still count as valid.
    EXPECT_TRUE((Location{-90, -180, 10, {}}.hasValidCoordinate()));
}

} // namespace
