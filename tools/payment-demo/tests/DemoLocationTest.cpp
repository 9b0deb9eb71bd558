/*
 * Follows one position from the demo provider through the location manager into the web service's
 * dictionary, and checks that it arrives without any time passing.
 */
#include "payment/checkout/ZUDLocationManager.h"
#include "platform/dispatch/HeadlessLoop.h"
#include "platform/location/TestLocationProvider.h"
#include "tools/payment-demo/PaymentDemo.h"

#include <gtest/gtest.h>

namespace {

using nlohmann::json;
using platform::location::AuthorizationStatus;
using platform::location::LocationManager;

// Virtual time never moves: the position must come from the start of updates alone.
TEST(DemoLocation, TheCafesPositionReachesTheWebServiceAsSoonAsUpdatesStart) {
    platform::HeadlessLoop loop;
    paymentdemo::useDemoLocation();
    EXPECT_EQ(LocationManager::authorizationStatus(), AuthorizationStatus::AuthorizedWhenInUse);
    payment::KLVWebService webService;
    auto manager = payment::ZUDLocationManager::create(webService);
    manager->startUpdatingLocation();
    ASSERT_TRUE(loop.runUntil([&] { return webService.hasLocation(); }));
    json sent = webService.locationDictionary();
    // The time stamp is taken out so that the remaining fields can be compared exactly; the time
    // itself is checked below on the manager's location.
    sent.erase("time_stamp");
    EXPECT_EQ(sent, (json{{"lat", 52.5322}, {"lon", 13.3847}, {"horizontal_accuracy", 10.0}}));
    ASSERT_TRUE(manager->location());
    EXPECT_EQ(manager->location()->timestamp, loop.now()) << "taken now";
    // The manager goes before the backend is swapped. The backend is shared by the process, so the
    // demo's must not stay behind for later tests.
    manager.reset();
    LocationManager::setBackend(std::make_shared<platform::location::TestLocationProvider>());
}

} // namespace
