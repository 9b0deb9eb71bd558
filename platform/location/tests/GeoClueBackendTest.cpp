/*
 * Runs the GeoClue2 backend end to end: a manager's call travels through the hub and the backend
 * to a mock service on a private bus, and the reply comes back through the main queue to a
 * recorder. Since the replies are asynchronous, the tests run the loop until a condition holds
 * before they check results. The mock's control methods script the service, and its client
 * properties show what the backend asked for.
 */
#include "platform/location/GeoClueBackend.h"
#include "platform/dispatch/HeadlessLoop.h"
#include "platform/location/TestLocationProvider.h"
#include "platform/location/tests/GeoClueMock.h"
#include "platform/location/tests/LocationRecorder.h"

#include <gtest/gtest.h>

using namespace platform;
using namespace platform::location;

namespace {

// The GeoClue2 backend behind a location manager, against the mock service on a private bus.
class GeoClue : public ::testing::Test {
protected:
    // Real time, because the replies come over a bus and do not follow a virtual clock.
    HeadlessLoop loop{HeadlessLoop::Time::Real};
    GeoClueMock geoclue;
    std::shared_ptr<LocationRecorder> recorder = std::make_shared<LocationRecorder>();
    std::shared_ptr<LocationManager> manager;

    void SetUp() override {
        // A fatal assertion, so that no backend is created when the private bus or the mock did
        // not come up.
        ASSERT_EQ(geoclue.failure(), "");
        LocationManager::setBackend(std::make_shared<GeoClueBackend>());
        manager = LocationManager::create();
        manager->setDelegate(recorder);
    }
    // The backend's bus connection ends while the private bus still runs.
    void TearDown() override {
        manager.reset();
        // Replacing the backend makes the hub let go of the GeoClue2 one; the fixture's mock is
        // destroyed only after this method.
        LocationManager::setBackend(std::make_shared<TestLocationProvider>());
    }

    bool clientActive() { return geoclue.clientProperty("Active").get<bool>(); }
    bool waitForStatus(AuthorizationStatus status) {
        return loop.runUntil(
            [&] { return !recorder->statuses.empty() && recorder->statuses.back() == status; });
    }
};

TEST_F(GeoClue, AnAllowedRequestAuthorisesAndLeavesTheClientStopped) {
    EXPECT_EQ(LocationManager::authorizationStatus(), AuthorizationStatus::NotDetermined);
    manager->requestWhenInUseAuthorization();
    ASSERT_TRUE(waitForStatus(AuthorizationStatus::AuthorizedWhenInUse));
    EXPECT_EQ(LocationManager::authorizationStatus(), AuthorizationStatus::AuthorizedWhenInUse);
    EXPECT_EQ(geoclue.clientProperty("DesktopId").get<std::string>(), "till");
    // The request starts the client just to get the agent's decision, and the stop may reach the
    // mock after the status was reported, hence the wait.
    EXPECT_TRUE(loop.runUntil([&] { return !clientActive(); }));
    EXPECT_TRUE(recorder->failures.empty());
}

TEST_F(GeoClue, TheAgentsRefusalIsADenialWithThePermissionError) {
    geoclue.call("SetAgentAnswer", false);
    // No explicit request is made: starting updates also starts the client and so brings the
    // agent's answer.
    manager->startUpdatingLocation();
    ASSERT_TRUE(waitForStatus(AuthorizationStatus::Denied));
    ASSERT_TRUE(loop.runUntil([&] { return !recorder->failures.empty(); }));
    EXPECT_TRUE(recorder->failures[0].is(kLocationErrorDomain, LocationDenied));
    EXPECT_EQ(LocationManager::authorizationStatus(), AuthorizationStatus::Denied);
    EXPECT_FALSE(clientActive());
}

TEST_F(GeoClue, AServiceWithoutAnyAccuracyIsRestricted) {
    // Level 0 is the mock's way to offer no accuracy at all, and it must be set before the request
    // reads it.
    geoclue.call("SetAvailableAccuracyLevel", uint32_t{0});
    manager->requestWhenInUseAuthorization();
    ASSERT_TRUE(waitForStatus(AuthorizationStatus::Restricted));
}

TEST_F(GeoClue, UpdatesAskForTheAccuracyAndDistanceAndDeliverFixes) {
    manager->setDesiredAccuracy(kAccuracyNearestTenMeters);
    manager->setDistanceFilter(50.0);
    manager->startUpdatingLocation();
    ASSERT_TRUE(loop.runUntil([&] { return clientActive(); }));
    // A wish for 10 metres is expected as GeoClue2 level 8, while the distance filter of 50.0
    // metres arrives as the whole number 50.
    EXPECT_EQ(geoclue.clientProperty("RequestedAccuracyLevel").get<uint32_t>(), 8u);
    EXPECT_EQ(geoclue.clientProperty("DistanceThreshold").get<uint32_t>(), 50u);

    // The fix is dated 30 seconds back to check that the service's wall-clock time is carried over
    // to the loop's clock.
    auto taken = std::chrono::system_clock::now() - std::chrono::seconds(30);
    auto seconds = static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::seconds>(taken.time_since_epoch()).count());
    geoclue.call("EmitLocation", 52.52, 13.405, 35.0, seconds);
    ASSERT_TRUE(loop.runUntil([&] { return !recorder->updates.empty(); }));
    const Location& fix = recorder->updates[0].location;
    EXPECT_DOUBLE_EQ(fix.latitude, 52.52);
    EXPECT_DOUBLE_EQ(fix.longitude, 13.405);
    EXPECT_DOUBLE_EQ(fix.horizontalAccuracy, 35.0);
    auto age = loop.now() - fix.timestamp;
    // Cutting the time to whole seconds can only make the fix older, so 30 is the lower bound; the
    // upper one leaves room for a slow run.
    EXPECT_GE(age, std::chrono::seconds(30));
    EXPECT_LT(age, std::chrono::seconds(60));
    EXPECT_EQ(manager->location(), fix);

    manager->stopUpdatingLocation();
    EXPECT_TRUE(loop.runUntil([&] { return !clientActive(); }));
}

} // namespace
