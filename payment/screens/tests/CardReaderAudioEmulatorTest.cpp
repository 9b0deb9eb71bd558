#include "payment/checkout/ZUDPaymentManager.h"
#include "payment/checkout/ZUDReaderManager.h"
#include "payment/checkout/tests/readers/PlayWithGateway.h"
#include "payment/model/KLVJSCheckoutTransaction.h"
#include "payment/screens/KLVPaymentCardReaderVC.h"
#include "payment/screens/KLVPaymentNavigationController.h"
#include "payment/screens/tests/support/CardReaderParties.h"
#include "payment/screens/tests/support/CardReaderStepController.h"
#include "payment/screens/tests/window/LuhnDigitRuns.h"
#include "platform/dispatch/GlobalQueue.h"
#include "platform/foundation/Device.h"
#include "platform/net/HttpsClient.h"
#include "platform/ui/RunLoop.h"
#include "platform/ui/Window.h"
#include "tools/audio-reader-sim/tests/PoweredReaderFixture.h"
#include "tools/backend-double/GatewayRuns.h"

#include <gtest/gtest.h>

#include <iostream>

namespace payment {
namespace {

using backenddouble::BackendDouble;
using Json = nlohmann::json;

// The card reader screen of a till whose reader manager drives the emulated audio smart-card
// reader in the jack (the EMV reader type), on the back-end double's gateway. The screen lives
// in a window of its own on the jack's main queue, so that audio, the reader's clock and the
// screen's timers move together.
class CardReaderAudioEmulatorTest : public ascsim::PoweredReaderFixture,
                                    public test::CardReaderParties {
protected:
    CardReaderAudioEmulatorTest() {
        platform::Device::current().setScreenSize(320, 568);
        ZUDReaderManager::Environment environment;
        environment.audioReader = driver;
        environment.audioSession = &session;
        environment.defaults = &this->CardReaderParties::defaults;
        environment.notifications = &notifications;
        readers = ZUDReaderManager::create(environment);
        payments = ZUDPaymentManager::create({readers.get(), &web, nullptr});
        payments->setCheckoutRequest(
            KLVCheckoutRequest::requestWithTotal(Decimal::parse("12.50"), "Order", "EUR"));
        payments->setCheckoutReaders({test::audioReaderEntry()});
        attachAudioReader(ZUDReaderManagerReaderTypeAudioSCR_B);
        // Past the settle time after the plug-in.
        loop.advance(std::chrono::seconds(2));
        window->makeKeyAndVisible();
        platform::ui::RunLoop::setRunner([this](platform::Duration d) { loop.advance(d); });
    }
    ~CardReaderAudioEmulatorTest() override {
        std::weak_ptr<KLVPaymentCardReaderVC> screen = vc;
        window->setRootViewController(nullptr);
        container.reset();
        vc.reset();
        EXPECT_TRUE(playUntil(
            [&] { return screen.expired() && platform::HttpsClient::transfersInFlight() == 0; }));
        // The reader's power-off at the end runs in the background and needs the jack played.
        EXPECT_TRUE(drainBackgroundWork());
        platform::ui::RunLoop::setRunner({});
        platform::Device::current().setScreenSize(1024, 768);
    }

    bool playUntil(const std::function<bool()>& done) {
        return test::playWithGatewayUntil(*this, done);
    }

    void show() {
        vc = KLVPaymentCardReaderVC::dialogControllerWithScreen(
            test::cardReaderScreen({}, {{"no_card_inserted", "Insert the chip card"}}),
            controller(), screenEnvironment());
        container = std::make_shared<KLVPaymentNavigationController>(vc, *payments);
        container->setCurrentDialogStepController(controller());
        controller()->setNavController(container);
        window->setRootViewController(container);
        loop.runPending();
    }

    // A tap through the window's hit testing, as a finger gives it.
    ::testing::AssertionResult tap(platform::ui::View& view) {
        window->layoutTree();
        const auto point = view.convert(view.bounds().center(), nullptr);
        auto* hit = window->hitTest(point);
        if (!hit || !hit->isDescendantOf(&view) || !window->tapAt(point)) {
            return ::testing::AssertionFailure() << "the tap did not reach the view";
        }
        loop.runPending();
        return ::testing::AssertionSuccess();
    }

    // The gateway's record of the run: the method of each step, every problem it saw reported.
    std::vector<std::string> stepMethods(const Json& gatewayRun) {
        std::vector<std::string> methods;
        for (const auto& taken : gateway().gatewaySteps(gatewayRun)) {
            methods.push_back(taken.value("rpc", ""));
            EXPECT_EQ(taken.value("problems", Json::array()), Json::array())
                << "step " << methods.size() << " (" << methods.back() << ")";
        }
        return methods;
    }

    // The step controller of the parties (the jack fixture's `step` plays audio).
    const std::shared_ptr<test::CardReaderStepController>& controller() const {
        return CardReaderParties::step;
    }

    std::shared_ptr<platform::ui::Window> window =
        platform::ui::make<platform::ui::Window>(platform::ui::DeviceProfile::phone568());
    std::shared_ptr<KLVPaymentCardReaderVC> vc;
    std::shared_ptr<KLVPaymentNavigationController> container;
};

// All a test prints while this lives. What was printed (the failure messages among it) goes
// back to the console when the capture ends, unless it holds a card number.
class CapturedOutput {
public:
    CapturedOutput() {
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
    }
    ~CapturedOutput() { take(); }
    CapturedOutput(const CapturedOutput&) = delete;
    CapturedOutput& operator=(const CapturedOutput&) = delete;

    std::string take() {
        if (!taken_) {
            taken_ = true;
            output_ =
                ::testing::internal::GetCapturedStdout() + ::testing::internal::GetCapturedStderr();
            if (test::luhnValidDigitRuns(output_).empty()) {
                std::cout << output_ << std::flush;
            }
        }
        return output_;
    }

private:
    bool taken_ = false;
    std::string output_;
};

// The gateway's chip payment with the card wait first: the start asks for the card, the
// reader's answer to its wait goes back, then the gateway's EMV messages run on the reader.
Json chipPaymentAfterTheCardWait(const backenddouble::GatewayCheckout& checkout,
                                 uint16_t cardResult) {
    Json steps = backenddouble::audioChipPaymentSteps(checkout);
    Json relayed = steps[1]["result"];
    steps[1]["result"] = {{"tx_id", checkout.txId}, {"action", "insert_card"}};
    Json cardWait = {
        {"path", backenddouble::kAudioEndpointPath},
        {"rpc", "insert_card"},
        {"params",
         {{"tx_id", checkout.txId}, {"reader", {{"insert_processing_result", cardResult}}}}},
        {"result", relayed}};
    steps.insert(steps.begin() + 2, cardWait);
    return steps;
}

// A chip card in the emulated reader: a press on the primary button opens the gateway
// checkout, the state machine takes the reader into protected mode, waits for the card, relays
// the gateway's EMV messages to the reader and ends on the approval, whose screens reach the
// step controller; the latch stays on. Nothing printed meanwhile carries a card number.
TEST_F(CardReaderAudioEmulatorTest, AChipCardInTheReaderIsPaidFromThePrimaryButtonToTheResult) {
    CapturedOutput captured;
    auto contents = jack.reader().contents();
    contents.emv.cardStatus = 0x0100;
    contents.emv.cardResult = 0x0000;
    jack.reader().setContents(contents);

    backenddouble::GatewayCheckout checkout;
    const Json gatewayRun = runTakingAnyTransaction(chipPaymentAfterTheCardWait(checkout, 0));
    ASSERT_TRUE(CardReaderParties::logIn(
        {gatewayRun}, [this](std::function<bool()> done) { return playUntil(done); }));
    show();
    ASSERT_TRUE(vc->nextButton().isEnabled());
    ASSERT_TRUE(tap(vc->nextButton()));
    EXPECT_TRUE(vc->rejectStartingCheckout());
    ASSERT_TRUE(playUntil([&] { return vc->emvStateMachine() != nullptr; }));
    // The customer is asked for the card while the reader waits for it.
    bool askedForTheCard = false;
    ASSERT_TRUE(playUntil([&] {
        askedForTheCard =
            askedForTheCard || vc->instructionLabel().text() == "Insert the chip card";
        return vc->emvStateMachine() == nullptr;
    }));
    EXPECT_TRUE(askedForTheCard);

    EXPECT_EQ(controller()->firstScreenKeys,
              std::vector<std::string>{backenddouble::kApprovedScreen});
    EXPECT_EQ(stepMethods(gatewayRun),
              (std::vector<std::string>{"checkout", "start", "insert_card", "send_responses"}));
    ASSERT_TRUE(payments->checkoutTransaction());
    EXPECT_EQ(payments->checkoutTransaction()->transactionCode(), checkout.transactionCode);
    // The card wait reached the reader with ten seconds.
    bool waitedTenSeconds = false;
    for (const auto& command : jack.reader().commands()) {
        waitedTenSeconds =
            waitedTenSeconds || command.data == platform::bytesFromHex("09 00 00 04 00 00 27 10");
    }
    EXPECT_TRUE(waitedTenSeconds);
    EXPECT_TRUE(vc->rejectStartingCheckout());
    EXPECT_TRUE(vc->navigationItem().hidesBackButton());
    EXPECT_EQ(vc->networkActivityView(), nullptr);
    EXPECT_FALSE(vc->bottomActivityIndicator().isAnimating());
    // The screen lets the machine go at its exit, and the machine ends on a later turn of the
    // main queue: the running flag falls then, not at the exit.
    EXPECT_TRUE(playUntil([&] { return !payments->stateMachineIsRunning(); }));

    EXPECT_EQ(test::luhnValidDigitRuns(captured.take()).size(), 0u);
    ASSERT_EQ(test::luhnValidDigitRuns("card 4111111111111111."),
              std::vector<std::string>{"4111111111111111"});
}

} // namespace
} // namespace payment
