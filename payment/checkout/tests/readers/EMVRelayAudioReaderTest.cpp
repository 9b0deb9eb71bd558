/*
 * Runs the EMV state machine through one whole checkout, with an emulated reader in the audio jack
 * and the back-end double as its gateway. The fixture wires manager, web service and payment
 * manager together. The test then sets the card and the gateway rules before start(), because the
 * machine begins its work once it is created. From there playUntil() must keep playing the jack,
 * since the reader's replies, the gateway calls and the main queue advance only while it pumps.
 * The assertions read what both doubles recorded: the JSON-RPC calls at the gateway and the raw
 * commands at the reader.
 */
#include "payment/checkout/KLVEMVReaderStateMachine.h"
#include "payment/checkout/tests/ManagerEnvironmentFixture.h"
#include "payment/checkout/tests/RecordingEMVDelegate.h"
#include "payment/checkout/tests/RecordingStepController.h"
#include "payment/webservice/tests/BackendFixture.h"
#include "platform/foundation/Base64.h"
#include "tools/audio-reader-sim/tests/PoweredReaderFixture.h"

#include <gtest/gtest.h>

namespace payment {
namespace {

using platform::Bytes;
using test::RecordingEMVDelegate;
using test::RecordingStepController;

// The back-end double of the test program, shared with the other gateway tests.
struct SharedBackend : test::BackendFixture {
    using BackendFixture::backend;
};

// Ends a run: a stop that brings one screen, with show_screen naming that screen's ref.
const nlohmann::json kStopWithScreens = {
    {"action", "stop"}, {"screens", {{{"ref", "result"}}}}, {"show_screen", "result"}};

// The machine of an audio-reader merchant: the reader manager drives the emulated reader in the
// jack, the gateway is the back-end double.
struct EMVRelayAudioReader : ascsim::PoweredReaderFixture, testing::ManagerEnvironment {
    EMVRelayAudioReader() {
        auto made = environment();
        made.audioReader = driver;
        made.audioSession = &session;
        makeManager(made);
        manager->setSupportedReadersMask(ZUDReaderMaskDatecs);
        manager->setReaderType(ZUDReaderManagerReaderTypeAudioSCR_B);
        loop.advance(std::chrono::seconds(2));

        auto& backend = SharedBackend::backend();
        // The double outlives a single test, so rules and recorded requests of earlier tests are
        // cleared; otherwise gatewayCalls() would count them too.
        backend.setRules(nlohmann::json::array());
        backend.clearRequests();
        auto configuration = *KLVCashierWebServiceConfiguration::webServiceConfigurationWithName(
            "Double", backend.apiURL(), backend.origin() + "/", backend.origin() + "/",
            backend.origin(), 9);
        // The double has its own certificate chain, so the client is given its fingerprints and
        // its authority for the HTTPS calls.
        configuration.setPinnedFingerprints(backend.chainFingerprints());
        configuration.setAuthorityFile(backend.authorityFile());
        webService.setCurrentWebServiceConfiguration(configuration);
        webService.setLocation(KLVLocation{52.5, 13.25, 65, std::nullopt});
        webService.setAccessToken("token-1");
        payments = ZUDPaymentManager::create({manager.get(), &webService, nullptr});
        payments->updateUniqueCheckoutIdentifier();
    }
    // The machine works with raw pointers to the manager, the payment manager and the web service.
    // Both owners, the fixture and the delegate, let go of it here, and the wait makes sure that
    // it is gone and no transfer is running before those members are destroyed.
    ~EMVRelayAudioReader() override {
        std::weak_ptr<KLVEMVReaderStateMachine> watched = machine;
        machine.reset();
        delegate->machineHeld.reset();
        EXPECT_TRUE(playUntil(
            [&] { return watched.expired() && platform::HttpsClient::transfersInFlight() == 0; }));
        // The reader's shut-down at the end runs in the background and needs the jack played.
        EXPECT_TRUE(drainBackgroundWork());
    }

    // Plays the jack while the background work, the gateway and the main queue go on.
    bool playUntil(const std::function<bool()>& done) { return pumpUntil(done, 200000); }
    void start() {
        machine = KLVEMVReaderStateMachine::create(
            controller, delegate, "app-1", "checkout-1",
            {manager.get(), payments.get(), &webService, &notifications});
        delegate->machineHeld = machine;
    }
    // Puts the request path into the parsed body, so that a test reads route, method and params
    // from one object. Requests outside /api/payment/ are left out.
    std::vector<nlohmann::json> gatewayCalls() const {
        std::vector<nlohmann::json> calls;
        for (const auto& request : SharedBackend::backend().requests()) {
            if (request.value("path", "").rfind("/api/payment/", 0) == 0) {
                auto body = nlohmann::json::parse(request.value("body", ""), nullptr, false);
                body["path"] = request["path"];
                calls.push_back(body);
            }
        }
        return calls;
    }
    bool exited() const { return delegate->count("readerStateMachineDidExit") > 0; }

    // Declared before payments, which is given its address, so that it is destroyed after it.
    NRVCashierWebService webService;
    std::shared_ptr<ZUDPaymentManager> payments;
    std::shared_ptr<RecordingStepController> controller =
        std::make_shared<RecordingStepController>();
    std::shared_ptr<RecordingEMVDelegate> delegate = std::make_shared<RecordingEMVDelegate>();
    std::shared_ptr<KLVEMVReaderStateMachine> machine;
};

TEST_F(EMVRelayAudioReader, ProtectedModeStartsTheCheckoutAndAnInsertedCardIsReported) {
    auto contents = jack.reader().contents();
    // This result comes back as insert_processing_result 7 in the second gateway call.
    contents.emv.cardResult = 0x0007;
    jack.reader().setContents(contents);
    SharedBackend::backend().setRules(
        {{{"rpc", "start"}, {"result", {{"tx_id", "TX-A"}, {"action", "insert_card"}}}},
         {{"rpc", "insert_card"}, {"result", kStopWithScreens}}});
    start();
    ASSERT_TRUE(playUntil([&] { return exited(); }));
    EXPECT_EQ(machine->state(), KLVEMVReaderStateFinished);

    const auto calls = gatewayCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0]["path"], "/api/payment/chipnsign_pos/v0");
    EXPECT_EQ(calls[0]["method"], "start");
    const auto& params = calls[0]["params"];
    EXPECT_EQ(params["checkout"], (nlohmann::json{{"app", "app-1"}, {"id", "checkout-1"}}));
    // The transaction id is first handed out in the answer to start; the next call carries it.
    EXPECT_FALSE(params.contains("tx_id"));
    const auto record =
        platform::base64Decode(params["reader"]["enter_protected_mode"].get<std::string>());
    ASSERT_TRUE(record);
    EXPECT_EQ(record->size(), 282u);
    EXPECT_EQ(params["reader"]["serial_number"], "");
    EXPECT_EQ(params["reader"]["firmware_vsn"], "");

    EXPECT_EQ(calls[1]["method"], "insert_card");
    EXPECT_EQ(calls[1]["params"]["tx_id"], "TX-A");
    // Compares the whole object, so any further reader field in this call would fail the test.
    EXPECT_EQ(calls[1]["params"]["reader"], (nlohmann::json{{"insert_processing_result", 7}}));

    // The card wait went to the reader with ten seconds.
    bool waitedTenSeconds = false;
    // The last four bytes are the time in milliseconds, high byte first: 00 00 27 10 is 10000. The
    // loop searches all commands, since others are sent before and after.
    for (const auto& command : jack.reader().commands()) {
        waitedTenSeconds =
            waitedTenSeconds || command.data == platform::bytesFromHex("09 00 00 04 00 00 27 10");
    }
    EXPECT_TRUE(waitedTenSeconds);
    for (const char* call :
         {"showCardInsertionAnimation", "displayStringForKey:no_card_inserted"}) {
        EXPECT_EQ(delegate->count(call), 1u) << call;
    }
}

} // namespace
} // namespace payment
