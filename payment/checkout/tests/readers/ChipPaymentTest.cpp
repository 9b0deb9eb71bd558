#include "payment/ReaderManager/PinPlusReader/KLVPinPlusReader.h"
#include "payment/ReaderManager/PinPlusReader/KLVSocketManager.h"
#include "payment/ReaderManager/PinPlusReader/KLVTransportType.h"
#include "payment/ReaderManager/PinPlusReader/tests/LinkTime.h"
#include "payment/checkout/KLVEMVReaderStateMachine.h"
#include "payment/checkout/ZUDPaymentManager.h"
#include "payment/checkout/tests/ManagerEnvironmentFixture.h"
#include "payment/checkout/tests/RecordingEMVDelegate.h"
#include "payment/checkout/tests/RecordingStepController.h"
#include "payment/webservice/tests/CashierFixture.h"
#include "tools/backend-double/GatewayRuns.h"
#include "tools/dez-reader-sim/DezReader.h"
#include "tools/dez-reader-sim/DezReaderServer.h"

#include <fstream>

namespace payment {
namespace {

using backenddouble::BackendDouble;
using Json = nlohmann::json;

constexpr std::chrono::milliseconds kPatience(10000);

Json loginAnswer() {
    std::ifstream in(std::string(TILL_SOURCE_DIR) +
                     "/payment/webservice/tests/fixtures/settings/login.json");
    Json answer = Json::parse(in, nullptr, false);
    answer["accesstoken"] = "gateway-run-token";
    answer["data"] = Json::object();
    return answer;
}

// What the simulated DEZ+ reader received, as module/command pairs, "P" for a protected one.
std::vector<std::string> commandsOf(const dezsim::DezReader& reader) {
    std::vector<std::string> seen;
    for (const auto& frame : reader.commands()) {
        seen.push_back(frame.isProtected ? "P"
                                         : std::to_string(frame.moduleID) + "/" +
                                               std::to_string(frame.commandID));
    }
    return seen;
}

// A whole card payment: the back-end double plays the transaction gateway, the machine relays
// between it and the real reader manager, whose DEZ+ facade talks to the simulated reader over
// the socket link; the screens above and the card reader screen are recorded.
class ChipPayment : public test::CashierFixture, public testing::ManagerEnvironment {
protected:
    void SetUp() override {
        CashierFixture::SetUp();
        ASSERT_TRUE(server.start(0).ok());
        registry->registerTransport(KLVTransportTypeSocket,
                                    [weak = std::weak_ptr(socket)] { return weak.lock(); });
        link = KLVCommandManager::create(*registry, *statistics);
        facade = KLVPinPlusReader::create(link, statistics);
        link->setTransportType(KLVTransportTypeSocket);
        ASSERT_TRUE(socket->connectToIP("127.0.0.1", server.port()));
        ASSERT_TRUE(server.waitUntil([&] { return server.connected(); }, kPatience));
        auto readers = environment();
        readers.pinPlusReader = facade.get();
        makeManager(readers);
        manager->setSupportedReadersMask(ZUDReaderMaskPinPlus);
        manager->setReaderType(ZUDReaderManagerReaderTypePinPlus);
        paymentManager = ZUDPaymentManager::create({manager.get(), webService.get(), nullptr});
        auto device = reader.device();
        device.card = dezsim::Card::Chip;
        reader.setDevice(device);
    }
    void TearDown() override {
        delegate->machineHeld.reset();
        // Past the commands after "stop" and the delay before the running flag is cleared.
        test::advance(loop, *link, platform::seconds(30.0));
        socket->reset();
        test::settle(*link);
        paymentManager.reset();
        manager.reset();
        CashierFixture::TearDown();
    }

    // Logs in, opens the gateway checkout as the card reader screen does and starts the
    // machine with its app and id; the run's steps answer from the checkout call on.
    void pay(const Json& steps) {
        paymentManager->updateUniqueCheckoutIdentifier();
        run = BackendDouble::runRule(paymentManager->uniqueCheckoutIdentifier(), steps);
        answer({BackendDouble::resultRule("login", loginAnswer()), run});
        test::Received<bool> loggedIn;
        webService->loginWithUsername("cashier@example.com", "till-pw", true, keep(loggedIn));
        ASSERT_TRUE(waitFor(loggedIn));
        ASSERT_TRUE(loggedIn.result);

        auto request =
            KLVCheckoutRequest::requestWithTotal(Decimal::parse("12.50"), "Order", "EUR");
        ASSERT_TRUE(request);
        paymentManager->setCheckoutRequest(request);
        test::Received<std::shared_ptr<KLVJSCheckoutTxGwResult>> opened;
        webService->checkoutTxGwWithRequest(*request, paymentManager->uniqueCheckoutIdentifier(),
                                            false, keep(opened));
        ASSERT_TRUE(waitFor(opened));
        ASSERT_TRUE(opened.result);
        machine = KLVEMVReaderStateMachine::create(
            controller, delegate, opened.result->appString().value_or(""),
            opened.result->idString().value_or(""),
            {manager.get(), paymentManager.get(), webService.get(), &notifications});
        delegate->machineHeld = machine;
        machine.reset();
        ASSERT_TRUE(loop.runUntil([&] { return delegate->exitedState.has_value(); }, kPatience));
    }

    // The gateway's record of the run: the method of each step, and every problem it saw.
    std::vector<std::string> stepMethods() const {
        std::vector<std::string> methods;
        for (const auto& step : backend().gatewaySteps(run)) {
            methods.push_back(step.value("rpc", ""));
            EXPECT_EQ(step.value("problems", Json::array()), Json::array())
                << "step " << step.value("step", -1) << " (" << methods.back() << ")";
        }
        return methods;
    }

    backenddouble::GatewayCheckout checkout;
    Json run;
    dezsim::DezReader reader;
    dezsim::DezReaderServer server{reader};
    std::shared_ptr<KLVTransportRegistry> registry = std::make_shared<KLVTransportRegistry>();
    std::shared_ptr<KLVPinPlusReaderQualityIndicatorManager> statistics =
        std::make_shared<KLVPinPlusReaderQualityIndicatorManager>();
    std::shared_ptr<KLVSocketManager> socket = std::make_shared<KLVSocketManager>();
    std::shared_ptr<KLVCommandManager> link;
    std::unique_ptr<KLVPinPlusReader> facade;
    std::shared_ptr<ZUDPaymentManager> paymentManager;
    std::shared_ptr<KLVEMVReaderStateMachine> machine;
    std::shared_ptr<test::RecordingStepController> controller =
        std::make_shared<test::RecordingStepController>();
    std::shared_ptr<test::RecordingEMVDelegate> delegate =
        std::make_shared<test::RecordingEMVDelegate>();
};

TEST_F(ChipPayment, TheGatewaysCommandsRunOnTheDezReaderUntilTheApproval) {
    pay(backenddouble::dezChipPaymentSteps(checkout));

    EXPECT_EQ(delegate->exitedState, KLVEMVReaderStateFinished);
    EXPECT_EQ(delegate->count("readerStateMachineDidExit"), 1u);
    EXPECT_EQ(controller->firstScreenKeys(),
              std::vector<std::string>{backenddouble::kApprovedScreen});
    ASSERT_TRUE(paymentManager->checkoutTransaction());
    EXPECT_EQ(paymentManager->checkoutTransaction()->transactionCode(), checkout.transactionCode);
    EXPECT_EQ(stepMethods(),
              (std::vector<std::string>{"checkout", "start", "send_responses", "send_responses"}));

    // The text after "stop" still reaches the reader; the running flag is cleared 2 s later.
    ASSERT_TRUE(loop.runUntil([&] { return commandsOf(reader).size() == 9; }, kPatience));
    EXPECT_EQ(commandsOf(reader), (std::vector<std::string>{"1/1", "1/11", "1/4", "1/5", "1/11",
                                                            "P", "P", "P", "1/11"}));
    test::settle(*link);
    EXPECT_TRUE(paymentManager->stateMachineIsRunning());
    test::advance(loop, *link, platform::seconds(2.0));
    EXPECT_FALSE(paymentManager->stateMachineIsRunning());
    EXPECT_EQ(reader.device().displayedLines,
              std::vector<std::string>{backenddouble::kClosingText});
}

// The declined and the offline run both end on the generic failed screen of a known
// transaction; the declined one first tells the gateway to cancel.
struct FailedRun {
    const char* name;
    Json (*steps)(const backenddouble::GatewayCheckout&);
    std::vector<std::string> methods;
};

class FailedChipPayment : public ChipPayment, public ::testing::WithParamInterface<FailedRun> {};

TEST_P(FailedChipPayment, EndsOnTheFailedScreen) {
    pay(GetParam().steps(checkout));

    EXPECT_EQ(delegate->exitedState, KLVEMVReaderStateFinished);
    EXPECT_EQ(controller->firstScreenKeys(), std::vector<std::string>{"failed_transaction_screen"});
    EXPECT_EQ(stepMethods(), GetParam().methods);
    EXPECT_EQ(commandsOf(reader).front(), "1/1");
}

INSTANTIATE_TEST_SUITE_P(Runs, FailedChipPayment,
                         ::testing::Values(FailedRun{"Declined",
                                                     backenddouble::dezDeclinedSteps,
                                                     {"checkout", "start", "send_responses",
                                                      "send_responses", "cancel"}},
                                           FailedRun{"Offline",
                                                     backenddouble::dezOfflineSteps,
                                                     {"checkout", "start", "send_responses"}}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace payment
