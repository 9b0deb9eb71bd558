// Launch step one: the card-payment package is set up with the API key of the settings store,
// before the printer settings are read, and only once.
#include "app/AppDelegate.h"
#include "app/tests/TestDoubles.h"
#include "payment/checkout/KelvoSDKState.h"
#include "payment/checkout/ZUDLocationManager.h"
#include "payment/webservice/NRVCashierWebService.h"
#include "platform/dispatch/HeadlessLoop.h"
#include "platform/foundation/tests/TempDir.h"
#include "platform/location/LocationManager.h"
#include "platform/location/TestLocationProvider.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

constexpr const char* kTestAPIKey = "7d3c1f0e-52a9-4b6e-9f14-0c2d8e6a5b31";

// The package's facade on services of the test's own, launched from a settings file holding
// `settings`; what the set-up saw of the printer settings when it ran is kept.
class PaymentSetup : public ::testing::Test {
protected:
    // The facade gets the fixture's own web service and location manager, with nothing behind the
    // other services, so a set-up here leaves the program's default web service alone.
    void SetUp() override {
        platform::location::LocationManager::setBackend(locationProvider);
        locationManager = payment::ZUDLocationManager::create(webService);
        state = payment::KelvoSDKState::create(
            {&webService, nullptr, nullptr,
             [this]() -> payment::ZUDLocationManager& { return *locationManager; },
             [] { return std::shared_ptr<payment::KLVCheckoutScreens>(); }, nullptr, nullptr});
    }
    // The shared delegate holds a set-up callback that points into this fixture, so it must be let
    // go before the fixture is destroyed.
    void TearDown() override { AppDelegate::setShared(nullptr); }

    // Plays one start of the app: writes the settings file, opens it as a new store, and launches
    // a new delegate on it. `state` is not renewed, so a second launch in the same test meets a
    // package that remembers the first.
    void launch(const nlohmann::json& settings) {
        std::ofstream(dir / "settings.json") << settings.dump();
        store = std::make_unique<platform::UserDefaults>(dir / "settings.json");
        auto delegate = std::make_shared<AppDelegate>(*store);
        // With no pause the launch steps need no waiting in the test.
        delegate->setLaunchPause(platform::Duration::zero());
        AppDelegate::setShared(delegate);
        // The callback is kept by the delegate, so it takes a raw pointer; a shared one would make
        // the delegate keep itself alive. The port name is noted before the set-up call, which
        // fixes what had been read at that moment.
        delegate->setPaymentSetup([this, raw = delegate.get()](const auto& apiKey) {
            portNameAtSetUp.push_back(raw->portName());
            return state->setupWithAPIKey(apiKey);
        });
        delegate->applicationDidFinishLaunchingWithOptions();
    }

    platform::HeadlessLoop loop;
    apptest::LogCapture log;
    platform::test::TempDir dir;
    std::unique_ptr<platform::UserDefaults> store;
    // Declared before `locationManager` and `state`, which use it, and so destroyed after them.
    payment::NRVCashierWebService webService;
    std::shared_ptr<platform::location::TestLocationProvider> locationProvider =
        std::make_shared<platform::location::TestLocationProvider>();
    std::shared_ptr<payment::ZUDLocationManager> locationManager;
    std::shared_ptr<payment::KelvoSDKState> state;
    // One entry for each set-up call; an empty one means the port name had not been read yet.
    std::vector<std::optional<std::string>> portNameAtSetUp;
};

} // namespace

TEST_F(PaymentSetup, TheKeyReachesTheClientBeforeThePrinterSettingsAndASecondSetUpIsRefused) {
    launch({{"paymentAPIKey", kTestAPIKey}, {"portName", "TCP:127.0.0.9"}});
    EXPECT_TRUE(state->didSetup());
    EXPECT_EQ(webService.apiKey(), kTestAPIKey);
    EXPECT_EQ(AppDelegate::getPortName(), "TCP:127.0.0.9");
    ASSERT_EQ(portNameAtSetUp.size(), 1u);
    EXPECT_EQ(portNameAtSetUp[0], std::nullopt) << "set up before the printer settings were read";
    // A set-up that succeeds logs nothing, so the single line expected after the second launch can
    // come from that launch alone.
    EXPECT_TRUE(log.lines().empty());

    launch({{"paymentAPIKey", "another-key"}});
    EXPECT_EQ(log.lines(), std::vector<std::string>{"KelvoSDK: error: SDK has been setup before."});
    // The refusal must also leave the first key in place, not just report an error.
    EXPECT_EQ(webService.apiKey(), kTestAPIKey);
    // Neither the accepted key nor the refused one may end up in the log.
    EXPECT_FALSE(log.contains(kTestAPIKey));
    EXPECT_FALSE(log.contains("another-key"));
}

TEST_F(PaymentSetup, WithoutAKeyThePackageSaysSoAndStaysUnset) {
    // A missing key and an empty one must end the same way. Both rounds use the same `state`, so
    // the second also shows that a failed set-up does not count as done: otherwise it would log
    // "SDK has been setup before."
    for (const auto& settings : {nlohmann::json::object(), nlohmann::json{{"paymentAPIKey", ""}}}) {
        log.clear();
        launch(settings);
        EXPECT_EQ(log.lines(),
                  std::vector<std::string>{"KelvoSDK: error: please provide an apiKey"})
            << settings;
        EXPECT_FALSE(state->didSetup());
        EXPECT_EQ(AppDelegate::getEmulation(), 1) << "the launch went on";
    }
}
