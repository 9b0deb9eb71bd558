/*
 * Tests built on this fixture follow one order: SetUp points the web service at the back-end
 * double and gives the manager its request, the test calls logIn and then show, and TearDown
 * detaches the interface and drains the network. The step controller, the overlay interface and
 * the completion counter record what the screen causes, and the test reads them afterwards. The
 * captured console output is searched for card-like numbers at the end, so a screen that logs one
 * fails its test whatever else it checked.
 */
#pragma once

#include "payment/checkout/ZUDPaymentManager.h"
#include "payment/checkout/tests/RecordingCheckoutUserInterface.h"
#include "payment/checkout/tests/RecordingStepController.h"
#include "payment/model/tests/CapturedLog.h"
#include "payment/screens/KLVPaymentCheckoutScreens.h"
#include "payment/screens/KLVPaymentNavigationController.h"
#include "payment/screens/tests/window/LuhnDigitRuns.h"
#include "payment/webservice/NRVCashierUserDefaults.h"
#include "payment/webservice/NRVCashierWebService.h"
#include "payment/webservice/PersistentIdentifier.h"
#include "payment/webservice/tests/BackendFixture.h"
#include "payment/webservice/tests/CashierFixture.h"
#include "platform/foundation/Device.h"
#include "platform/host/testing/KitWindow.h"
#include "platform/net/HttpsClient.h"
#include "tools/backend-double/BackendDouble.h"
#include "tools/backend-double/CheckoutScreenRules.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>

namespace payment::test {

// A checkout screen in the real payment container in a real window, on a merchant logged in at
// the back-end double (EUR, en_DE), with a 10.00 checkout, a recording step controller and a
// recording overlay and alert interface.
class EntryScreenFixture : public ::testing::Test {
protected:
    static backenddouble::BackendDouble& backend() { return sharedBackendDouble(); }

    void SetUp() override {
        // The device size is process-wide state and has to agree with the 320 x 568 window below;
        // TearDown sets 1024 x 768 again for the tests that follow.
        platform::Device::current().setScreenSize(320, 568);
        PersistentIdentifier::setVendorIdentifier(
            [] { return std::string("4F2A9C1E-77B0-4C55-9E1A-0D3B5A6C7E80"); });
        // The double is shared between tests, so rules and requests left by an earlier one are
        // dropped first.
        backend().setRules(nlohmann::json::array());
        backend().clearRequests();
        useBackendDouble(*webService, backend());
        setCheckoutUserInterface(ui);
        manager->setCheckoutRequest(
            KLVCheckoutRequest::requestWithTotal(Decimal::fromInteger(10), "Coffee", "eur"));
    }

    void TearDown() override {
        setCheckoutUserInterface(nullptr);
        // Answers still under way must arrive while the service and manager exist, since the
        // members are destroyed right after TearDown.
        kit.runUntil([] { return platform::HttpsClient::transfersInFlight() == 0; });
        platform::Device::current().setScreenSize(1024, 768);
        // Nothing these screens write to the console may look like a card number.
        for (const auto& line : testing::CapturedLog::lines()) {
            for (const auto& run : luhnValidDigitRuns(line)) {
                // Reports the length of the run and not its digits, so the failure message does
                // not itself print the number.
                ADD_FAILURE() << "a Luhn-valid digit run of " << run.size()
                              << " digits reached the console";
            }
        }
    }

    // Logs the merchant in with these settings ("tip_rates" and the like).
    void logIn(const nlohmann::json& settings = nlohmann::json::object()) {
        std::ifstream in(std::string(TILL_SOURCE_DIR) +
                         "/payment/webservice/tests/fixtures/settings/login.json");
        auto answer = nlohmann::json::parse(in, nullptr, false);
        answer["settings"] = settings;
        // Leaves the login answer as the rule in force, so a test sets its own rules after calling
        // logIn.
        backend().setRules(
            nlohmann::json::array({backenddouble::BackendDouble::resultRule("login", answer)}));
        bool done = false;
        webService->loginWithToken("tok-1", [&](bool, const auto&) { done = true; });
        ASSERT_TRUE(kit.runUntil([&] { return done; }));
        // The callback ignores its success flag; the presence of the user defaults is what shows
        // that the login worked.
        ASSERT_TRUE(webService->userDefaults());
        // Drops the login request, so a test finds just the requests its screen made.
        backend().clearRequests();
    }

    // Shows the screen as the container's first screen.
    void show(const platform::ui::ViewController::Ptr& screen) {
        container = screens.makeCheckoutContainer(screen);
        if (auto* nav =
                dynamic_cast<KLVPaymentNavigationController*>(container->viewController().get())) {
            nav->setCheckoutTexts({[this](const std::optional<Decimal>& value) {
                                       return webService->priceStringForValue(value);
                                   },
                                   KLVCheckoutTexts::standard().packageString});
        }
        // Container and step controller are linked both ways before presenting, so the screen
        // finds them in place when it appears.
        step->setNavController(container);
        container->setCurrentDialogStepController(step);
        container->setCompletionBlock([this](auto, const auto&) { ++completions; });
        kit.setRootViewController(presenter);
        presenter->present(container->viewController(), false);
        kit.advance(std::chrono::milliseconds(400));
    }

    std::string price(const std::string& amount) const {
        // An amount without a price string gives "?", which makes a comparison fail legibly
        // instead of throwing.
        return webService->priceStringForValue(Decimal::parse(amount)).value_or("?");
    }

    testing::CapturedLog log;
    platform::hosttest::KitWindow kit{{320, 568}};
    // Declared before the manager, which takes a raw pointer to it: members are destroyed in
    // reverse order, so the fixture lets go of the manager first.
    std::unique_ptr<NRVCashierWebService> webService = std::make_unique<NRVCashierWebService>();
    std::shared_ptr<ZUDPaymentManager> manager =
        ZUDPaymentManager::create({nullptr, webService.get(), nullptr});
    std::shared_ptr<RecordingStepController> step = std::make_shared<RecordingStepController>();
    std::shared_ptr<testing::RecordingCheckoutUserInterface> ui =
        std::make_shared<testing::RecordingCheckoutUserInterface>();
    KLVPaymentCheckoutScreens screens{[this](auto) { return step; },
                                      [this]() -> ZUDPaymentManager& { return *manager; }, nullptr};
    std::shared_ptr<platform::ui::ViewController> presenter =
        std::make_shared<platform::ui::ViewController>();
    std::shared_ptr<KLVCheckoutContainer> container;
    int completions = 0;
};

} // namespace payment::test
