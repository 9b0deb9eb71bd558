/*
 * Runs a payment step inside its checkout container against the back-end double, so that a test
 * can send directives and then look at the screens, the requests and the end of the checkout.
 * SetUp prepares the shared double and the process-wide settings, and start then builds the step
 * and the container from screen records. The methods nav, top and handle use what start built
 * without a check, so start has to come first. Requests are read back from the double, while the
 * completion block counts into members of the fixture.
 */
#pragma once

#include "payment/checkout/KLVCheckoutUserInterface.h"
#include "payment/checkout/ZUDPaymentManager.h"
#include "payment/checkout/tests/RecordingCheckoutUserInterface.h"
#include "payment/dialogs/KLVPaymentDialogStepController.h"
#include "payment/model/tests/CapturedLog.h"
#include "payment/screens/KLVPaymentCheckoutScreens.h"
#include "payment/screens/KLVPaymentNavigationController.h"
#include "payment/screens/tests/window/LuhnDigitRuns.h"
#include "payment/webservice/NRVCashierWebService.h"
#include "payment/webservice/PersistentIdentifier.h"
#include "payment/webservice/tests/BackendFixture.h"
#include "payment/webservice/tests/CashierFixture.h"
#include "platform/foundation/Device.h"
#include "platform/net/HttpsClient.h"
#include "tools/backend-double/BackendDouble.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace payment::test {

// What a transaction runner installs: a direction handler that records every call.
struct RecordingDirectionInstaller {
    struct Call {
        long direction;
        std::optional<Json> params;
        std::optional<std::string> method;
        bool operator==(const Call&) const = default;
    };
    // The block holds the installer by address, so the installer must stay where it is for as long
    // as the step can call the handler.
    void install(KLVCheckoutStepController& step) {
        step.setDirectionHandlerBlock(
            [this](long direction, std::optional<Json> params, std::optional<std::string> method) {
                calls.push_back({direction, std::move(params), std::move(method)});
            });
    }
    std::vector<Call> calls;
};

// GoogleTest finds this by argument-dependent lookup when a comparison fails. An absent value
// prints as none, so a call with direction 2 and nothing else reads (2, none, none).
inline void PrintTo(const RecordingDirectionInstaller::Call& call, std::ostream* os) {
    *os << "(" << call.direction << ", " << (call.params ? call.params->dump() : "none") << ", "
        << call.method.value_or("none") << ")";
}

// Server records as the back end writes them.
inline Json screenJson(const std::string& ref, const std::string& type,
                       Json buttons = Json::array()) {
    return {{"ref", ref},
            {"type", type},
            {"title", ref},
            {"sections", Json::array()},
            {"buttons", std::move(buttons)}};
}

inline Json directiveButton(const std::string& ref, Json directive) {
    return {{"ref", ref}, {"name", ref}, {"directive", std::move(directive)}};
}

inline std::shared_ptr<KLVJSSignupDirective> directiveFrom(const Json& json) {
    return KLVJSSignupDirective::initWithJson(json);
}

// A checkout wired as the facade wires it: the real payment step controller in the real payment
// container, presented over `presenter`, on a merchant at the back-end double with a 10.00
// checkout. `Host` is the headless host or the real window. Nothing written to the console may
// look like a card number.
template <class Host> class PaymentStepFixture : public ::testing::Test {
protected:
    static backenddouble::BackendDouble& backend() { return sharedBackendDouble(); }

    void SetUp() override {
        platform::Device::current().setScreenSize(320, 568);
        PersistentIdentifier::setVendorIdentifier(
            [] { return std::string("4F2A9C1E-77B0-4C55-9E1A-0D3B5A6C7E80"); });
        // The double is shared, so rules and requests left by an earlier test are dropped before
        // this one begins.
        backend().setRules(Json::array());
        backend().clearRequests();
        useBackendDouble(*webService, backend());
        setCheckoutUserInterface(ui);
        manager->setCheckoutRequest(
            KLVCheckoutRequest::requestWithTotal(Decimal::fromInteger(10), "Coffee", "eur"));
        host.setRootViewController(presenter);
    }

    // Transfers are drained before the log is scanned, so that lines written by late answers are
    // checked too. The members are destroyed after this method, so what they log then is not
    // covered.
    void TearDown() override {
        setCheckoutUserInterface(nullptr);
        host.runUntil([] { return platform::HttpsClient::transfersInFlight() == 0; });
        platform::Device::current().setScreenSize(1024, 768);
        for (const auto& line : testing::CapturedLog::snapshot()) {
            for (const auto& run : luhnValidDigitRuns(line)) {
                // The report gives the length of the run and leaves out its digits, otherwise the
                // failure message would itself print the number.
                ADD_FAILURE() << "a Luhn-valid digit run of " << run.size()
                              << " digits reached the console";
            }
        }
    }

    void logIn() {
        std::ifstream in(std::string(TILL_SOURCE_DIR) +
                         "/payment/webservice/tests/fixtures/settings/login.json");
        // With exceptions turned off, unreadable JSON gives a discarded value here instead of a
        // throw.
        auto answer = Json::parse(in, nullptr, false);
        backend().setRules(Json::array({backenddouble::BackendDouble::resultRule("login", answer),
                                        {{"receipts", {{"first_id", 700}}}}}));
        bool done = false;
        // The callback writes to a local by reference, so the method waits for it before
        // returning. It sets the flag whatever result it is given.
        webService->loginWithToken("tok-1", [&](bool, const auto&) { done = true; });
        ASSERT_TRUE(host.runUntil([&] { return done; }));
        // Drops the login call, so that a test finds just its own requests in the double.
        backend().clearRequests();
    }

    // Takes the screen records of one step; there must be at least one, because the first is read
    // with front(). A failed ASSERT leaves this method but not the calling test.
    void start(Json records) {
        auto record = KLVJSSignupStep::initWithJson(Json{{"version", "3"},
                                                         {"language", "en"},
                                                         {"session_id", "checkout-1"},
                                                         {"keep_history", 0},
                                                         {"screens", std::move(records)}});
        ASSERT_TRUE(record);
        step = KLVPaymentDialogStepController::initWithStep(record, {webService.get(), nullptr});
        auto first = step->dialogControllerForScreen(record->screens().front());
        ASSERT_TRUE(first);
        container = screens.makeCheckoutContainer(first);
        step->resetNavigationControllerUpToViewController(first);
        // The step gets a weak pointer to its container, so this link does not keep the container
        // alive; the fixture's own member does.
        step->setNavController(std::weak_ptr<KLVCheckoutContainer>(container));
        container->setDelegate(step);
        container->setCurrentDialogStepController(step);
        // Counting the calls, rather than setting a flag, lets a test tell one completion from
        // two. The error kept is that of the last call.
        container->setCompletionBlock([this](auto, const auto& error) {
            ++completions;
            endError = error;
        });
        presenter->present(container->viewController(), false);
        host.advance(std::chrono::milliseconds(400));
    }

    KLVPaymentNavigationController& nav() {
        return *std::dynamic_pointer_cast<KLVPaymentNavigationController>(
            container->viewController());
    }
    platform::ui::ViewController::Ptr top() { return nav().topViewController(); }
    void handle(const Json& directive) {
        step->handleDirective(directiveFrom(directive), nullptr);
        host.advance(std::chrono::seconds(1));
    }
    bool answered() {
        return host.runUntil([] { return platform::HttpsClient::transfersInFlight() == 0; });
    }
    // The named parameters of the last call of `method` the double received.
    Json lastParamsOf(const std::string& method) {
        // Stays null if the method was not called. A later call without params also sets it back
        // to null, even if an earlier call had some.
        Json found;
        for (const auto& call : backend().calls()) {
            if (call.value("method", "") == method) {
                found = call.value("params", Json());
            }
        }
        return found;
    }

    // Declared first, so it is constructed before the other members and destroyed after them.
    testing::CapturedLog log;
    Host host;
    // The manager and the step receive this as a raw pointer, so it is declared before both and
    // destroyed after the fixture lets go of them.
    std::unique_ptr<NRVCashierWebService> webService = std::make_unique<NRVCashierWebService>();
    std::shared_ptr<ZUDPaymentManager> manager =
        ZUDPaymentManager::create({nullptr, webService.get(), nullptr});
    std::shared_ptr<testing::RecordingCheckoutUserInterface> ui =
        std::make_shared<testing::RecordingCheckoutUserInterface>();
    KLVPaymentCheckoutScreens screens{nullptr, [this]() -> ZUDPaymentManager& { return *manager; },
                                      nullptr};
    std::shared_ptr<platform::ui::ViewController> presenter =
        std::make_shared<platform::ui::ViewController>();
    KLVPaymentDialogStepController::Ptr step;
    std::shared_ptr<KLVCheckoutContainer> container;
    RecordingDirectionInstaller installer;
    int completions = 0;
    std::optional<platform::Error> endError;
};

} // namespace payment::test
