#include "payment/ReaderManager/PinPlusReader/tests/LinkTime.h"
#include "payment/checkout/KLVEMVReaderStateMachine.h"
#include "payment/checkout/ZUDPaymentManager.h"
#include "payment/checkout/tests/ManagerEnvironmentFixture.h"
#include "payment/checkout/tests/RecordingEMVDelegate.h"
#include "payment/checkout/tests/RecordingStepController.h"
#include "payment/checkout/tests/readers/DezSocketReader.h"
#include "payment/checkout/tests/readers/PlayWithGateway.h"
#include "payment/webservice/PersistentIdentifier.h"
#include "payment/webservice/tests/CashierFixture.h"
#include "platform/foundation/Base64.h"
#include "platform/net/HttpsClient.h"
#include "tools/audio-reader-sim/tests/PoweredReaderFixture.h"
#include "tools/backend-double/GatewayRuns.h"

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

// The gateway's record of a run: the method of each step, with every problem it saw reported.
std::vector<std::string> stepMethods(const BackendDouble& gateway, const Json& run) {
    std::vector<std::string> methods;
    for (const auto& step : gateway.gatewaySteps(run)) {
        methods.push_back(step.value("rpc", ""));
        EXPECT_EQ(step.value("problems", Json::array()), Json::array())
            << "step " << step.value("step", -1) << " (" << methods.back() << ")";
    }
    return methods;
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

// The card reader screen's part of a payment, and what it records: it logs in, opens the
// gateway checkout and starts the machine with the checkout's app and id, then waits for the
// machine to tell it of its end. The run's steps answer from the checkout call on.
struct CheckoutParties {
    using Until = std::function<bool(const std::function<bool()>&)>;

    Json runFor(ZUDPaymentManager& payments, const Json& steps) {
        payments.updateUniqueCheckoutIdentifier();
        run = BackendDouble::runRule(payments.uniqueCheckoutIdentifier(), steps);
        return run;
    }

    void pay(NRVCashierWebService& web, ZUDPaymentManager& payments,
             KLVEMVReaderStateMachine::Environment environment, const Until& until) {
        std::optional<bool> loggedIn;
        web.loginWithUsername("cashier@example.com", "till-pw", true,
                              [&](bool success, const auto&) { loggedIn = success; });
        ASSERT_TRUE(until([&] { return loggedIn.has_value(); }));
        ASSERT_EQ(loggedIn, true);

        auto request =
            KLVCheckoutRequest::requestWithTotal(Decimal::parse("12.50"), "Order", "EUR");
        ASSERT_TRUE(request);
        payments.setCheckoutRequest(request);
        std::optional<std::shared_ptr<KLVJSCheckoutTxGwResult>> opened;
        web.checkoutTxGwWithRequest(*request, payments.uniqueCheckoutIdentifier(), false,
                                    [&](auto result, const auto&) { opened = result; });
        ASSERT_TRUE(until([&] { return opened.has_value(); }));
        ASSERT_TRUE(*opened);
        auto machine = KLVEMVReaderStateMachine::create(
            controller, delegate, (*opened)->appString().value_or(""),
            (*opened)->idString().value_or(""), environment);
        delegate->machineHeld = machine;
        machine.reset();
        ASSERT_TRUE(until([&] { return delegate->exitedState.has_value(); }));
    }

    backenddouble::GatewayCheckout checkout;
    Json run;
    std::shared_ptr<test::RecordingStepController> controller =
        std::make_shared<test::RecordingStepController>();
    std::shared_ptr<test::RecordingEMVDelegate> delegate =
        std::make_shared<test::RecordingEMVDelegate>();
};

// A whole card payment: the back-end double plays the transaction gateway, the machine relays
// between it and the real reader manager, whose DEZ+ facade talks to the simulated reader over
// the socket link; the screens above and the card reader screen are recorded.
class ChipPayment : public test::CashierFixture, public testing::ManagerEnvironment {
protected:
    void SetUp() override {
        CashierFixture::SetUp();
        dez.connect();
        if (HasFatalFailure()) {
            return;
        }
        auto readers = environment();
        readers.pinPlusReader = dez.facade.get();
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
        if (link) {
            // Past the commands after "stop" and the delay before the running flag is cleared.
            test::advance(loop, *link, platform::seconds(30.0));
            dez.socket->reset();
            test::settle(*link);
        }
        paymentManager.reset();
        manager.reset();
        CashierFixture::TearDown();
    }

    void pay(const Json& steps) {
        answer({BackendDouble::resultRule("login", loginAnswer()),
                parties.runFor(*paymentManager, steps)});
        parties.pay(
            *webService, *paymentManager,
            {manager.get(), paymentManager.get(), webService.get(), &notifications},
            [&](const std::function<bool()>& done) { return loop.runUntil(done, kPatience); });
    }
    std::vector<std::string> stepMethods() const {
        return payment::stepMethods(backend(), parties.run);
    }

    CheckoutParties parties;
    backenddouble::GatewayCheckout& checkout = parties.checkout;
    std::shared_ptr<test::RecordingStepController>& controller = parties.controller;
    std::shared_ptr<test::RecordingEMVDelegate>& delegate = parties.delegate;
    test::DezSocketReader dez;
    dezsim::DezReader& reader = dez.reader;
    std::shared_ptr<KLVCommandManager>& link = dez.link;
    std::shared_ptr<ZUDPaymentManager> paymentManager;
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

    // The text after "stop" still reaches the reader; the running flag is cleared no sooner
    // than 2 s after its answer. That answer comes back in real time: time moves only once it
    // is in, so that no time-out of the link runs out while it is on its way.
    ASSERT_TRUE(loop.runUntil([&] { return commandsOf(reader).size() == 9; }, kPatience));
    EXPECT_EQ(commandsOf(reader), (std::vector<std::string>{"1/1", "1/11", "1/4", "1/5", "1/11",
                                                            "P", "P", "P", "1/11"}));
    ASSERT_TRUE(loop.runUntil([&] { return link->state() == KLVCommandManager::Idle; }, kPatience));
    test::settle(*link);
    EXPECT_TRUE(paymentManager->stateMachineIsRunning());
    const auto answered = loop.now();
    EXPECT_TRUE(loop.runUntil(
        [&] {
            test::advance(loop, *link, platform::seconds(0.25));
            return !paymentManager->stateMachineIsRunning();
        },
        kPatience));
    EXPECT_GE(loop.now() - answered, platform::seconds(2.0));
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

void PrintTo(const FailedRun& run, std::ostream* out) {
    *out << run.name;
}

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

// The one back-end double of the test program, for fixtures that are no cashier fixture.
struct SharedBackend : test::BackendFixture {
    using BackendFixture::backend;
};

// The same payment on the audio smart-card reader in the jack: the machine takes it into
// protected mode, hands its record to the gateway and relays the gateway's EMV messages.
class AudioChipPayment : public ascsim::PoweredReaderFixture, public testing::ManagerEnvironment {
protected:
    void SetUp() override {
        PersistentIdentifier::setVendorIdentifier([] { return std::string("till-test-device"); });
        gateway().clearRequests();
        auto environment = *KLVCashierWebServiceConfiguration::webServiceConfigurationWithName(
            "Double", gateway().apiURL(), gateway().origin() + "/", gateway().origin() + "/",
            gateway().origin(), 9);
        environment.setPinnedFingerprints(gateway().chainFingerprints());
        environment.setAuthorityFile(gateway().authorityFile());
        webService = std::make_unique<NRVCashierWebService>();
        webService->setCurrentWebServiceConfiguration(environment);
        webService->setLocation(KLVLocation{52.5, 13.25, 65, std::nullopt});

        auto readers = this->environment();
        readers.audioReader = driver;
        readers.audioSession = &session;
        makeManager(readers);
        manager->setSupportedReadersMask(ZUDReaderMaskDatecs);
        manager->setReaderType(ZUDReaderManagerReaderTypeAudioSCR_B);
        paymentManager = ZUDPaymentManager::create({manager.get(), webService.get(), nullptr});
        // Past the settle time after the plug-in.
        loop.advance(std::chrono::seconds(2));
    }
    void TearDown() override {
        parties.delegate->machineHeld.reset();
        EXPECT_TRUE(drainBackgroundWork(2000));
        EXPECT_TRUE(withTimeHeld([] { return platform::HttpsClient::transfersInFlight() == 0; }));
        paymentManager.reset();
        manager.reset();
    }

    static BackendDouble& gateway() { return SharedBackend::backend(); }

    bool playUntil(const std::function<bool()>& done) {
        return test::playWithGatewayUntil(*this, done);
    }

    CheckoutParties parties;
    std::unique_ptr<NRVCashierWebService> webService;
    std::shared_ptr<ZUDPaymentManager> paymentManager;
};

TEST_F(AudioChipPayment, ProtectedModeThenTheGatewaysMessagesUntilTheApproval) {
    gateway().setRules(Json::array(
        {BackendDouble::resultRule("login", loginAnswer()),
         parties.runFor(*paymentManager, backenddouble::audioChipPaymentSteps(parties.checkout))}));
    parties.pay(*webService, *paymentManager,
                {manager.get(), paymentManager.get(), webService.get(), &notifications},
                [&](const std::function<bool()>& done) { return playUntil(done); });

    EXPECT_EQ(parties.delegate->exitedState, KLVEMVReaderStateFinished);
    EXPECT_EQ(parties.controller->firstScreenKeys(),
              std::vector<std::string>{backenddouble::kApprovedScreen});
    ASSERT_TRUE(paymentManager->checkoutTransaction());
    EXPECT_EQ(paymentManager->checkoutTransaction()->transactionCode(),
              parties.checkout.transactionCode);
    EXPECT_EQ(stepMethods(gateway(), parties.run),
              (std::vector<std::string>{"checkout", "start", "send_responses"}));

    // The start carried the reader's protected-mode record: 282 bytes, its serial number after
    // two zero bytes.
    const auto calls = gateway().calls();
    const auto start = std::find_if(calls.begin(), calls.end(), [](const Json& call) {
        return call.value("method", "") == "start";
    });
    ASSERT_NE(start, calls.end());
    const Json reader = (*start)["params"]["reader"];
    ASSERT_TRUE(reader["enter_protected_mode"].is_string());
    const auto record = platform::base64Decode(reader["enter_protected_mode"].get<std::string>());
    ASSERT_TRUE(record);
    ASSERT_EQ(record->size(), 282u);
    EXPECT_EQ(platform::Bytes(record->begin() + 2, record->begin() + 7),
              platform::bytesOf("12345"));
}

} // namespace
} // namespace payment
