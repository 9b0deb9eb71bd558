/*
 * Prepares a window test around the cashier web service on the back-end double, and undoes the
 * process-wide settings afterwards. SetUp builds in order of dependence: the double is emptied,
 * the web service is made on it, the location provider is installed and authorised, and the
 * location manager is created on the web service. TearDown first lets running transfers finish,
 * then gives back the keychain and the screen size. A derived fixture that overrides either method
 * has to call this one too.
 */
#pragma once

#include "payment/checkout/ZUDLocationManager.h"
#include "payment/screens/ZUDKeychainManager.h"
#include "payment/webservice/NRVCashierWebService.h"
#include "payment/webservice/PersistentIdentifier.h"
#include "payment/webservice/tests/BackendFixture.h"
#include "payment/webservice/tests/CashierFixture.h"

#include "platform/foundation/Device.h"
#include "platform/foundation/tests/TempDir.h"
#include "platform/host/testing/KitWindow.h"
#include "platform/keychain/tests/MemoryKeychain.h"
#include "platform/location/LocationManager.h"
#include "platform/location/TestLocationProvider.h"
#include "platform/net/HttpsClient.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Window.h"
#include "tools/backend-double/BackendDouble.h"

#include <gtest/gtest.h>

#include <fstream>

namespace payment::test {

// A phone-sized window, the cashier web service on the back-end double, the test location
// provider (authorised unless a test says otherwise) and a keyring of the test's own.
class BackendWindowFixture : public ::testing::Test {
protected:
    static backenddouble::BackendDouble& backend() { return sharedBackendDouble(); }

    void SetUp() override {
        platform::Device::current().setScreenSize(320, 568);
        PersistentIdentifier::setVendorIdentifier(
            [] { return std::string("4F2A9C1E-77B0-4C55-9E1A-0D3B5A6C7E80"); });
        // Rules and recorded requests are emptied before the web service exists, so a test sees
        // only its own traffic.
        backend().setRules(nlohmann::json::array());
        backend().clearRequests();
        webService = cashierWebServiceOn(backend());
        platform::location::LocationManager::setBackend(locationProvider);
        // Preset before the location manager is created, so that it finds the permission already
        // granted. A test that needs another status changes it later.
        locationProvider->presetAuthorizationStatus(
            platform::location::AuthorizationStatus::AuthorizedWhenInUse);
        locationManager = ZUDLocationManager::create(*webService);
        ZUDKeychainManager::setSharedKeychain(keychain);
    }

    void TearDown() override {
        // The loop is turned until no transfer is in flight, because a late answer could otherwise
        // arrive while the members below are being destroyed.
        EXPECT_TRUE(kit.runUntil([] { return platform::HttpsClient::transfersInFlight() == 0; }));
        ZUDKeychainManager::useSystemKeychain();
        platform::Device::current().setScreenSize(1024, 768);
    }

    // The login fixture with a fixed token and an empty data object, for a test to adapt and put
    // into its own rules.
    static nlohmann::json loginAnswer() {
        std::ifstream in(std::string(TILL_SOURCE_DIR) +
                         "/payment/webservice/tests/fixtures/settings/login.json");
        auto answer = nlohmann::json::parse(in, nullptr, false);
        answer["accesstoken"] = "t0k3n";
        answer["data"] = nlohmann::json::object();
        return answer;
    }

    // The alert on screen now, if any.
    static platform::ui::AlertView* shownAlert() {
        auto* window = platform::ui::Window::keyWindow();
        return window ? window->currentAlert() : nullptr;
    }

    platform::hosttest::KitWindow kit{{320, 568}};
    platform::test::TempDir dir;
    std::shared_ptr<platform::test::MemoryKeychain> keychain =
        std::make_shared<platform::test::MemoryKeychain>();
    std::unique_ptr<NRVCashierWebService> webService;
    std::shared_ptr<platform::location::TestLocationProvider> locationProvider =
        std::make_shared<platform::location::TestLocationProvider>();
    // Declared after the web service it is created on, so the fixture releases its hold on the
    // manager first.
    std::shared_ptr<ZUDLocationManager> locationManager;
};

} // namespace payment::test
