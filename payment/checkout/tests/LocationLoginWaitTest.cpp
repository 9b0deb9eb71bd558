/*
 * Checks that a login held back for a position is sent once the location service has answered,
 * whether with a fix, a refusal or no accuracy at all. Each parameter set primes the GeoClue mock,
 * then starts the login and the location manager in one of two orders. The login call recorded by
 * the back-end double shows what the web service knew of the position at that moment. A service
 * that gives no position must still release the login, which then carries an empty location
 * object.
 */
#include "payment/checkout/ZUDLocationManager.h"
#include "payment/webservice/tests/CashierFixture.h"
#include "platform/location/GeoClueBackend.h"
#include "platform/location/TestLocationProvider.h"
#include "platform/location/tests/GeoClueMock.h"
#include "platform/location/tests/LocationRecorder.h"

namespace payment::test {
namespace {

using backenddouble::BackendDouble;
using nlohmann::json;
using platform::location::LocationManager;

// How the positioning service answers the till's request for its position.
enum class Answer { Position, AgentRefuses, NoAccuracy };

struct Case {
    const char* name;
    Answer answer;
    // Whether the service answered another manager before this one started.
    bool knownBefore;
    // What the login's location must equal once its time stamp is taken out; an empty object where
    // the service gives no position.
    json sentLocation;
};

const json kPosition = {{"lat", 52.52}, {"lon", 13.405}, {"horizontal_accuracy", 35.0}};

// A login waiting for a position, while the location manager asks the GeoClue2 mock on a private
// bus. Virtual time stands still, so only the service's answer can send the login.
class LocationLoginWaitTest : public CashierFixture, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override {
        CashierFixture::SetUp();
        ASSERT_EQ(geoclue.failure(), "");
        // The web service starts without a position, so one found in the login sent later has come
        // through the manager.
        webService->setLocation(std::nullopt);
        LocationManager::setBackend(std::make_shared<platform::location::GeoClueBackend>());
        manager = ZUDLocationManager::create(*webService);
        answer({BackendDouble::resultRule(
            "login", json{{"accesstoken", "t0k3n"}, {"data", json::object()}})});
    }
    // The backend's bus connection ends while the private bus still runs.
    void TearDown() override {
        // The manager is released before the backend is replaced. The mock is a member and is
        // destroyed only after TearDown returns, which keeps the order asked for above.
        manager.reset();
        LocationManager::setBackend(std::make_shared<platform::location::TestLocationProvider>());
        CashierFixture::TearDown();
    }

    // Position needs no priming: the mock keeps its defaults and emitPosition supplies the fix
    // later.
    void prepareService(Answer how) {
        if (how == Answer::AgentRefuses) {
            geoclue.call("SetAgentAnswer", false);
        } else if (how == Answer::NoAccuracy) {
            geoclue.call("SetAvailableAccuracyLevel", uint32_t{0});
        }
    }
    // Another manager learns the service's answer first, down to its report.
    bool answerAnotherManager() {
        // Both objects live only for this call. Waiting for the first status makes sure that the
        // answer is in before the manager under test starts.
        auto other = LocationManager::create();
        auto recorder = std::make_shared<LocationRecorder>();
        other->setDelegate(recorder);
        other->requestWhenInUseAuthorization();
        return loop.runUntil([&] { return !recorder->statuses.empty(); });
    }
    bool clientActive() { return geoclue.clientProperty("Active").get<bool>(); }
    bool emitPosition() {
        // The fix goes out only when the manager runs its timer and the mock's client is active,
        // because D-Bus does not keep signals for later listeners.
        if (!loop.runUntil([&] { return manager->hasUpdateTimer() && clientActive(); })) {
            return false;
        }
        // The fix is stamped with the wall clock in whole seconds since the epoch, not with the
        // loop's virtual time.
        auto now = std::chrono::system_clock::now().time_since_epoch();
        auto seconds = std::chrono::duration_cast<std::chrono::seconds>(now).count();
        geoclue.call("EmitLocation", 52.52, 13.405, 35.0, static_cast<uint64_t>(seconds));
        return true;
    }

    GeoClueMock geoclue;
    std::shared_ptr<ZUDLocationManager> manager;
};

TEST_P(LocationLoginWaitTest, TheServicesAnswerSendsTheLogin) {
    const Case& c = GetParam();
    prepareService(c.answer);
    Received<bool> received;
    // With the answer already known, the manager starts first and the login follows. Otherwise the
    // login goes first, so that it is already waiting when the answer arrives.
    if (c.knownBefore) {
        ASSERT_TRUE(answerAnotherManager());
        manager->startUpdatingLocation();
        webService->loginWithUsername("ada", "pw", true, keep(received));
    } else {
        webService->loginWithUsername("ada", "pw", true, keep(received));
        manager->startUpdatingLocation();
        if (c.answer == Answer::Position) {
            ASSERT_TRUE(emitPosition());
        }
    }
    ASSERT_TRUE(waitFor(received));
    EXPECT_TRUE(received.result);
    json sent = lastParams()["location"];
    // The time stamp differs from run to run. Erasing a key that is missing does nothing, so the
    // empty object passes through unchanged.
    sent.erase("time_stamp");
    EXPECT_EQ(sent, c.sentLocation);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, LocationLoginWaitTest,
    ::testing::Values(Case{"Position", Answer::Position, false, kPosition},
                      Case{"AgentRefuses", Answer::AgentRefuses, false, json::object()},
                      Case{"NoAccuracy", Answer::NoAccuracy, false, json::object()},
                      Case{"RefusalKnownBefore", Answer::AgentRefuses, true, json::object()},
                      Case{"NoAccuracyKnownBefore", Answer::NoAccuracy, true, json::object()}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

} // namespace
} // namespace payment::test
