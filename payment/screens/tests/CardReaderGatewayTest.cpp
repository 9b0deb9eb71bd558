#include "payment/NRVUIElements/ErrorAlertLocalization.h"
#include "payment/checkout/KLVGenericFailedScreen.h"
#include "payment/checkout/ZUDPaymentManager.h"
#include "payment/checkout/ZUDReaderManager.h"
#include "payment/screens/KLVPaymentCardReaderVC.h"
#include "payment/screens/KLVPaymentNavigationController.h"
#include "payment/screens/tests/support/CardReaderParties.h"
#include "payment/screens/tests/support/CardReaderStepController.h"
#include "payment/webservice/KLVCashierWebServiceConfiguration.h"
#include "payment/webservice/KLVCheckoutRequest.h"
#include "payment/webservice/NRVCashierWebService.h"
#include "payment/webservice/PersistentIdentifier.h"
#include "payment/webservice/tests/BackendFixture.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/tests/TempDir.h"
#include "platform/net/HttpsClient.h"
#include "platform/ui/AlertPanel.h"
#include "platform/ui/HeadlessHost.h"
#include "platform/ui/test/Driver.h"
#include "tools/backend-double/GatewayRuns.h"

#include <gtest/gtest.h>

namespace payment {
namespace {

using backenddouble::BackendDouble;
using namespace std::chrono_literals;

// The card reader screen of a logged-in till on the back-end double: the EMV audio reader is
// attached, so the primary button opens the gateway checkout.
class CardReaderGatewayTest : public ::testing::Test, public test::CardReaderParties {
protected:
    void SetUp() override {
        platform::Device::current().setScreenSize(320, 568);
        attachAudioReader(ZUDReaderManagerReaderTypeAudioSCR_B);
    }
    void TearDown() override {
        host.runUntil([] { return platform::HttpsClient::transfersInFlight() == 0; });
        platform::Device::current().setScreenSize(1024, 768);
    }

    void logIn(const std::vector<Json>& rules) {
        ASSERT_TRUE(CardReaderParties::logIn(
            rules, [this](std::function<bool()> done) { return host.runUntil(done); }));
    }

    void show() {
        vc = KLVPaymentCardReaderVC::dialogControllerWithScreen(test::cardReaderScreen({}), step,
                                                                screenEnvironment());
        container = std::make_shared<KLVPaymentNavigationController>(vc, *payments);
        container->setCurrentDialogStepController(step);
        step->setNavController(container);
        host.setRootViewController(container);
        host.advance(1s);
    }

    platform::ui::HeadlessHost host;
    platform::ui::test::Driver driver{host};
    std::shared_ptr<KLVPaymentCardReaderVC> vc;
    std::shared_ptr<KLVPaymentNavigationController> container;
};

// A refused gateway checkout: the error's alert, then the generic failed screen that says the
// card was not charged (never "status unknown" under an error); the latch stays on, so another
// press starts nothing.
TEST_F(CardReaderGatewayTest, AGatewayErrorShowsItsAlertThenTheFailedScreen) {
    Json checkout = {{"path", "/api/checkout/v0"},
                     {"rpc", "checkout"},
                     {"error", {{"code", 4051}, {"message", "Checkout refused"}}}};
    Json run = runTakingAnyTransaction(Json::array({checkout}));
    logIn({run});
    show();
    ASSERT_TRUE(vc->nextButton().isEnabled());
    ASSERT_TRUE(driver.tap(vc->nextButton()));
    EXPECT_TRUE(vc->rejectStartingCheckout());
    EXPECT_TRUE(vc->networkActivityView() == nullptr || vc->networkActivityView()->isHidden());

    ASSERT_TRUE(host.runUntil([&] { return !step->firstScreenKeys.empty(); }));
    EXPECT_EQ(step->firstScreenKeys, std::vector<std::string>{kKLVGenericFailedScreenRef});
    ASSERT_EQ(step->insertedScreens.size(), 1u);
    EXPECT_EQ(step->insertedScreens[0][0].value("type", ""), kKLVGenericFailedScreenType);
    EXPECT_EQ(step->insertedScreens[0][0].value("title", ""),
              titleForType(static_cast<long>(KLVGenericFailedScreenKind::Warning)));
    ASSERT_NE(driver.visibleAlert(), nullptr);
    EXPECT_EQ(vc->networkActivityView(), nullptr);
    EXPECT_FALSE(vc->bottomActivityIndicator().isAnimating());

    auto steps = gateway().gatewaySteps(run);
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0].value("path", ""), "/api/checkout/v0");
    EXPECT_EQ(steps[0].value("problems", Json::array()), Json::array());

    ASSERT_TRUE(driver.pressAlertButton(size_t{0}));
    host.advance(1s);
    vc->checkForReaderCommunicationAndProceedToCheckout();
    host.advance(1s);
    EXPECT_TRUE(vc->rejectStartingCheckout());
    EXPECT_EQ(gateway().gatewaySteps(run).size(), 1u);
    EXPECT_TRUE(vc->navigationItem().hidesBackButton());
}

} // namespace
} // namespace payment

namespace payment {
namespace {

// The gateway's checkout starts the state machine with the checkout's app and id; the machine
// tells the screen what to show and lets go of it at its end, and its screens reach the step
// controller. Here no reader answers, so the machine ends on its failed screen.
TEST_F(CardReaderGatewayTest, TheCheckoutStartsTheStateMachineWhoseScreensReachTheStepController) {
    backenddouble::GatewayCheckout checkout;
    Json steps = backenddouble::audioChipPaymentSteps(checkout);
    Json run = runTakingAnyTransaction(Json::array({steps[0]}));
    logIn({run});
    show();
    ASSERT_TRUE(driver.tap(vc->nextButton()));
    ASSERT_TRUE(host.runUntil([&] { return vc->emvStateMachine() != nullptr; }));
    EXPECT_TRUE(payments->stateMachineIsRunning());
    EXPECT_EQ(gateway().gatewaySteps(run).size(), 1u);

    // Time moves only while the double is not answering, as it would for a person.
    ASSERT_TRUE(host.runUntil([&] {
        if (platform::HttpsClient::transfersInFlight() == 0) {
            host.advance(1s);
        }
        return vc->emvStateMachine() == nullptr;
    }));
    EXPECT_EQ(step->firstScreenKeys, std::vector<std::string>{kKLVGenericFailedScreenRef});
    EXPECT_TRUE(vc->rejectStartingCheckout());
}

} // namespace
} // namespace payment
