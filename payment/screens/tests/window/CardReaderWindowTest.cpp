#include "payment/NRVUIElements/KLVSharedResources.h"
#include "payment/checkout/ZUDPaymentManager.h"
#include "payment/checkout/ZUDReaderManager.h"
#include "payment/model/KLVJSCheckoutObject.h"
#include "payment/model/KLVJSTransactionSummary.h"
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
#include "platform/host/testing/FakeWebView.h"
#include "platform/host/testing/KitWindow.h"
#include "platform/net/HttpsClient.h"
#include "platform/ui/AlertPanel.h"
#include "platform/ui/AlertView.h"
#include "tools/backend-double/GatewayRuns.h"

#include <gtest/gtest.h>

namespace payment {
namespace {

using backenddouble::BackendDouble;
using namespace std::chrono_literals;

// A card of the audio smart-card reader, charged with a signature drawn with the pointer, in a
// real window on the back-end double.
class CardReaderWindowTest : public ::testing::Test, public test::CardReaderParties {
protected:
    void SetUp() override {
        platform::Device::current().setScreenSize(320, 568);
        platform::FakeWebView::install();
        attachAudioReader(ZUDReaderManagerReaderTypeAudioSCR_A);
    }
    void TearDown() override {
        kit.runUntil([] { return platform::HttpsClient::transfersInFlight() == 0; });
        platform::Device::current().setScreenSize(1024, 768);
    }

    void logIn(const std::vector<Json>& rules) {
        ASSERT_TRUE(CardReaderParties::logIn(
            rules, [this](std::function<bool()> done) { return kit.runUntil(done); }));
    }

    void show() {
        vc = KLVPaymentCardReaderVC::dialogControllerWithScreen(test::cardReaderScreen({}), step,
                                                                screenEnvironment());
        container = std::make_shared<KLVPaymentNavigationController>(vc, *payments);
        container->setCurrentDialogStepController(step);
        step->setNavController(container);
        auto flow = std::make_shared<KLVJSCheckoutObject>();
        auto summary = std::make_shared<KLVJSTransactionSummary>();
        summary->setStatusString("11");
        summary->setLastDigits("0002");
        summary->setAmountString("12.50");
        summary->setDate(std::chrono::system_clock::now() - (9min + 30s));
        flow->setLastTransactionSummary(summary);
        container->setCheckoutFlow(flow);
        kit.setRootViewController(presenter);
        presenter->present(container, false);
        kit.advance(500ms);
    }

    // The Cancel the checkout facade gives the flow's first screen, counting its presses.
    void offerCancel() {
        vc->navigationItem().setLeftBarButtonItem(std::make_shared<platform::ui::BarButtonItem>(
            platform::ui::SystemItem::Cancel, [this](auto&) { ++cancels; }));
        kit.advance(100ms);
    }

    // Clicks the alert's button with that title.
    bool clickAlertButton(const std::string& title) {
        auto* alert = kit.window().currentAlert();
        if (!alert) {
            return false;
        }
        auto index = alert->panel().indexOfButton(title);
        return index && kit.click(*alert->panel().button(*index));
    }

    platform::hosttest::KitWindow kit{{320, 568}};
    std::shared_ptr<platform::ui::ViewController> presenter =
        std::make_shared<platform::ui::ViewController>();
    std::shared_ptr<KLVPaymentCardReaderVC> vc;
    std::shared_ptr<KLVPaymentNavigationController> container;
    int cancels = 0;
};

TEST_F(CardReaderWindowTest, ACardIsCheckedGuardedSignedAndChargedThenTheNextScreensFollow) {
    Json receipt = {{"ref", "receipt_screen"},
                    {"type", "receipt"},
                    {"sections", Json::array()},
                    {"buttons", Json::array()}};
    logIn({BackendDouble::resultRule(
               "checkout",
               {{"transaction_id", 4711}, {"status", "20"}, {"transaction_code", "TX-1"}}),
           BackendDouble::resultRule("confirmCheckout", {{"transaction_id", 4711},
                                                         {"status", "10"},
                                                         {"transaction_code", "TX-1"},
                                                         {"screens", Json::array({receipt})}})});
    show();
    vc->paymentManagerGotCard(*payments, test::readerCard());
    kit.advance(500ms);

    // Charged the same amount nine and a half minutes ago, which counts as ten: the merchant
    // confirms.
    ASSERT_NE(kit.window().currentAlert(), nullptr);
    EXPECT_NE(kit.window().currentAlert()->message().find("10 minutes"), std::string::npos);
    ASSERT_TRUE(
        clickAlertButton(KLVSharedLocalizedString(std::string("ZUDCartVC_CheckoutButtonTitle"))));
    kit.advance(1s);
    auto signature = vc->presentedSignature();
    ASSERT_TRUE(signature);
    ASSERT_EQ(container->presentedViewController(), signature);

    // The pad turns with the phone's content: the stroke is given in pad points.
    auto& pad = signature->signatureRecordingView();
    ASSERT_TRUE(kit.drag(pad.convert({80, 60}, nullptr), pad.convert({200, 90}, nullptr)));
    kit.advance(100ms);
    ASSERT_TRUE(signature->iPhoneBarButtonCheckout().isEnabled());
    ASSERT_TRUE(kit.click(signature->iPhoneBarButtonCheckout()));

    ASSERT_TRUE(kit.runUntil([&] { return !step->nextScreenRefs.empty(); }));
    EXPECT_EQ(step->nextScreenRefs, std::vector<std::string>{"receipt_screen"});
    kit.advance(1s);
    EXPECT_EQ(container->presentedViewController(), nullptr);
    EXPECT_FALSE(vc->lastCardRead());
    EXPECT_EQ(vc->networkActivityView(), nullptr);

    const auto calls = gateway().calls();
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls[1].value("method", ""), "checkout");
    // The record travels as an object, as the pad built it.
    const Json sent = calls[1]["params"].value("signature", Json());
    ASSERT_TRUE(sent.is_object()) << calls[1]["params"].dump();
    EXPECT_EQ(sent.value("version", 0), 2);
    ASSERT_TRUE(sent.contains("gesture") && sent["gesture"].is_array());
    EXPECT_FALSE(sent["gesture"].empty());
}

// The charge's answer is lost: the card may have been charged, so the cashier is told so and
// asks the back end for the payment's status, which decides the screens that follow.
TEST_F(CardReaderWindowTest, ALostChargeAnswerAsksForTheStatusBeforeTheNextScreens) {
    Json receipt = {{"ref", "receipt_screen"},
                    {"type", "receipt"},
                    {"sections", Json::array()},
                    {"buttons", Json::array()}};
    logIn({Json{{"rpc", "checkout"}, {"drop", true}},
           BackendDouble::resultRule(
               "getTransactionStatus",
               {{"transaction_id", 4711}, {"status", "11"}, {"screens", Json::array({receipt})}})});
    show();
    vc->paymentManagerGotCard(*payments, test::readerCard());
    kit.advance(500ms);
    ASSERT_TRUE(
        clickAlertButton(KLVSharedLocalizedString(std::string("ZUDCartVC_CheckoutButtonTitle"))));
    kit.advance(1s);
    auto signature = vc->presentedSignature();
    ASSERT_TRUE(signature);
    auto& pad = signature->signatureRecordingView();
    ASSERT_TRUE(kit.drag(pad.convert({80, 60}, nullptr), pad.convert({200, 90}, nullptr)));
    kit.advance(100ms);
    ASSERT_TRUE(kit.click(signature->iPhoneBarButtonCheckout()));

    ASSERT_TRUE(kit.runUntil([&] { return kit.window().currentAlert() != nullptr; }));
    kit.advance(300ms);
    EXPECT_EQ(kit.window().currentAlert()->title(),
              KLVSharedLocalizedString(std::string("TransactionStatusUnclearTitle")));
    EXPECT_TRUE(step->nextScreenRefs.empty()) << "nothing follows while the outcome is unknown";
    ASSERT_TRUE(clickAlertButton(
        KLVSharedLocalizedString(std::string("TransactionStatusUnclearCheckButtonTitle"))));
    // The alert hands on the click once it has faded out.
    kit.advance(300ms);

    ASSERT_TRUE(kit.runUntil([&] { return !step->nextScreenRefs.empty(); }));
    EXPECT_EQ(step->nextScreenRefs, std::vector<std::string>{"receipt_screen"});
    std::vector<std::string> methods;
    for (const auto& call : gateway().calls()) {
        methods.push_back(call.value("method", ""));
    }
    ASSERT_EQ(methods, (std::vector<std::string>{"login", "checkout", "getTransactionStatus"}));
    const auto calls = gateway().calls();
    EXPECT_EQ(calls[2]["params"]["client_transaction_id"],
              calls[1]["params"]["client_transaction_id"]);
}

} // namespace
} // namespace payment

namespace payment {
namespace {

// The EMV audio reader: a click on the primary button opens the gateway checkout, whose answer
// starts the state machine; the latch then keeps the way back and a second start away.
TEST_F(CardReaderWindowTest, AClickOnThePrimaryButtonStartsTheGatewayCheckout) {
    attachAudioReader(ZUDReaderManagerReaderTypeAudioSCR_B);
    backenddouble::GatewayCheckout checkout;
    Json run =
        runTakingAnyTransaction(Json::array({backenddouble::audioChipPaymentSteps(checkout)[0]}));
    logIn({run});
    show();
    ASSERT_TRUE(vc->nextButton().isEnabled());
    ASSERT_TRUE(kit.click(vc->nextButton()));
    ASSERT_TRUE(kit.runUntil([&] { return vc->emvStateMachine() != nullptr; }));
    EXPECT_TRUE(vc->rejectStartingCheckout());
    EXPECT_TRUE(vc->navigationItem().hidesBackButton());
    auto steps = gateway().gatewaySteps(run);
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0].value("path", ""), "/api/checkout/v0");
    EXPECT_EQ(steps[0].value("problems", Json::array()), Json::array());

    // No reader answers here: the machine ends on its failed screen and lets go.
    ASSERT_TRUE(kit.advanceUntil([&] { return vc->emvStateMachine() == nullptr; }, 1s));
    EXPECT_EQ(step->firstScreenKeys, std::vector<std::string>{"failed_transaction_screen"});
}

// Escape presses the screen's Cancel while it waits for the card; once the gateway checkout
// runs, the screen has no Cancel and Escape leaves the payment alone.
TEST_F(CardReaderWindowTest, EscapePressesTheScreensCancelUntilTheCheckoutRuns) {
    attachAudioReader(ZUDReaderManagerReaderTypeAudioSCR_B);
    backenddouble::GatewayCheckout checkout;
    Json run =
        runTakingAnyTransaction(Json::array({backenddouble::audioChipPaymentSteps(checkout)[0]}));
    logIn({run});
    show();
    offerCancel();
    ASSERT_TRUE(kit.key("Escape"));
    kit.advance(100ms);
    EXPECT_EQ(cancels, 1);

    ASSERT_TRUE(kit.click(vc->nextButton()));
    ASSERT_TRUE(kit.runUntil([&] { return vc->emvStateMachine() != nullptr; }));
    ASSERT_TRUE(kit.key("Escape"));
    kit.advance(100ms);
    EXPECT_EQ(cancels, 1) << "no Cancel while the checkout runs";
    EXPECT_EQ(presenter->presentedViewController(), container);
    ASSERT_TRUE(kit.advanceUntil([&] { return vc->emvStateMachine() == nullptr; }, 1s));
}

} // namespace
} // namespace payment
