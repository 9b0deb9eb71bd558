/*
 * Drives the EMV state machine of a DEZ+ merchant between two doubles: a simulated reader on
 * loopback TCP and the gateway on the back-end double. A test first scripts the gateway with
 * answer(), then calls start(), and runs the loop until the delegate is told of the exit. The
 * machine asks the reader for device information, reports it with the start call, runs the
 * commands the gateway answers with and sends back the responses. Commands are registered under
 * readable names as they are scripted, so that the order at the reader can be compared as a list
 * of words. Time is virtual, and time-outs are reached by advancing it.
 */
#include "payment/ReaderManager/PinPlusReader/KLVCommand.h"
#include "payment/ReaderManager/PinPlusReader/KLVCommandPayloadRequestDisplayText.h"
#include "payment/ReaderManager/PinPlusReader/KLVFramedCommand.h"
#include "payment/ReaderManager/PinPlusReader/KLVPinPlusReader.h"
#include "payment/ReaderManager/PinPlusReader/KLVReaderError.h"
#include "payment/ReaderManager/PinPlusReader/KLVSocketManager.h"
#include "payment/ReaderManager/PinPlusReader/tests/LinkTime.h"
#include "payment/checkout/KLVEMVReaderStateMachine.h"
#include "payment/checkout/tests/ManagerEnvironmentFixture.h"
#include "payment/checkout/tests/RecordingEMVDelegate.h"
#include "payment/checkout/tests/RecordingStepController.h"
#include "payment/checkout/tests/readers/DezSocketReader.h"
#include "payment/webservice/tests/CashierFixture.h"
#include "platform/foundation/Base64.h"
#include "tools/dez-reader-sim/DezReader.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace payment {
namespace {

using platform::Bytes;
using test::RecordingEMVDelegate;
using test::RecordingStepController;

// The upper limit for a wait on the simulated reader's server; a wait ends as soon as its
// condition holds.
constexpr std::chrono::milliseconds kPatience(10000);

// Gives a command in the form in which the gateway hands it out: the message with its general
// header, then base64.
std::string encoded(const std::shared_ptr<KLVCommandPayload>& payload) {
    return platform::base64Encode(KLVCommand::commandWithPayload(payload)->dataWithGeneralHeader());
}
std::shared_ptr<KLVCommandPayload> readerRequest(uint8_t command, const Bytes& data) {
    return KLVCommandPayload::payloadDataWithCommandID(command, KLVModuleReader, data,
                                                       KLVDirectionRequest);
}

// One gateway call as the double received it.
struct GatewayCall {
    std::string path;
    std::string method;
    nlohmann::json params;
    // From the X-Transaction-Id header; empty when the request had none.
    std::string transactionHeader;
};

// The screens that end a run, so that a test's last gateway answer finishes the machine.
const nlohmann::json kStopWithScreens = {
    {"action", "stop"}, {"screens", {{{"ref", "result"}}}}, {"show_screen", "result"}};

// The machine of a DEZ+ merchant against the gateway on the back-end double and the reader
// manager whose facade talks over loopback TCP to the simulated DEZ+ reader.
class EMVRelayTest : public test::CashierFixture {
protected:
    void SetUp() override {
        CashierFixture::SetUp();
        webService->setAccessToken("token-1");
        // The facade exists only after the connection, and its raw pointer goes into the
        // environment below. A failed connection ends SetUp here, before that pointer is taken.
        ASSERT_NO_FATAL_FAILURE(dez.connect());
        auto made = readers.environment();
        made.pinPlusReader = facade.get();
        readers.makeManager(made);
        readers.manager->setSupportedReadersMask(ZUDReaderMaskPinPlus);
        readers.manager->setReaderType(ZUDReaderManagerReaderTypePinPlus);
        payments = ZUDPaymentManager::create({readers.manager.get(), webService.get(), nullptr});
        payments->updateUniqueCheckoutIdentifier();
    }
    // Goes from user to used. The machine goes first, while the loop can still run what keeps it
    // alive; then the socket is closed and the link settles. The payment manager was given a raw
    // pointer to the web service, so it is dropped before the base class tears down.
    void TearDown() override {
        std::weak_ptr<KLVEMVReaderStateMachine> watched = machine;
        machine.reset();
        delegate->machineHeld.reset();
        EXPECT_TRUE(loop.runUntil([&] { return watched.expired(); }));
        socket->reset();
        test::settle(*link);
        payments.reset();
        CashierFixture::TearDown();
    }

    // Call it after answer() and setCard(), because the machine starts talking to the reader as
    // soon as it is created.
    void start() {
        machine = KLVEMVReaderStateMachine::create(
            controller, delegate, "app-1", "checkout-1",
            {readers.manager.get(), payments.get(), webService.get(), &readers.notifications});
        delegate->machineHeld = machine;
    }
    bool waitForState(KLVEMVReaderState state) {
        return loop.runUntil([&] { return machine->state() == state; });
    }
    bool waitForExit() {
        return loop.runUntil([&] { return delegate->count("readerStateMachineDidExit") > 0; });
    }

    // The requests under /api/payment/ in the order of their arrival. Missing fields become an
    // empty string or an empty object, so a test sees a failed comparison and not an exception.
    std::vector<GatewayCall> gatewayCalls() const {
        std::vector<GatewayCall> found;
        for (const auto& request : backend().requests()) {
            const std::string path = request.value("path", "");
            if (path.rfind("/api/payment/", 0) != 0) {
                continue;
            }
            const auto body = nlohmann::json::parse(request.value("body", ""), nullptr, false);
            found.push_back({path, body.value("method", ""),
                             body.value("params", nlohmann::json::object()),
                             request["headers"].value("X-Transaction-Id", "")});
        }
        return found;
    }
    // Returns once the double has received the calls; the machine may not have handled the last
    // answer yet.
    bool waitForGatewayCalls(size_t count) {
        return loop.runUntil([&] { return gatewayCalls().size() >= count; });
    }
    // Gives null, whose size is 0, when the call carried no reader responses.
    static nlohmann::json responses(const GatewayCall& call) {
        return call.params.value("reader", nlohmann::json::object())
            .value("responses", nlohmann::json());
    }

    // The reader's commands after the device-information request of the start, by name.
    std::vector<std::string> namesSent() const {
        std::vector<std::string> names;
        const auto commands = reader.commands();
        // Index 0 is the device-information request. A frame that cannot be parsed, or whose
        // payload was not registered through named(), shows as "?" and so breaks the expected
        // order visibly.
        for (size_t i = 1; i < commands.size(); ++i) {
            const auto frame =
                KLVFramedCommand::commandWithFramedData(commands[i].bytes, KLVDirectionRequest);
            const auto payload = frame && frame->command() && frame->command()->payloadData()
                                     ? frame->command()->payloadData()->payloadData()
                                     : Bytes{};
            const auto named = names_.find(std::string(payload.begin(), payload.end()));
            names.push_back(named == names_.end() ? "?" : named->second);
        }
        return names;
    }
    // Registers the payload under a name for namesSent() and returns the encoded command for the
    // gateway's answer. The payload is the key, so two commands with equal payloads would share
    // the name given last.
    std::string named(const std::string& name, const std::shared_ptr<KLVCommandPayload>& payload) {
        const Bytes bytes = payload->payloadData();
        names_[std::string(bytes.begin(), bytes.end())] = name;
        return encoded(payload);
    }
    // The last data byte is the number of names registered so far, which keeps the payloads apart:
    // in a test that starts with echo("first") and echo("second"), the data are 00 02 00 and 00 02
    // 01.
    std::string echo(const std::string& name) {
        return named(name, readerRequest(254, {0x00, 0x02, static_cast<uint8_t>(names_.size())}));
    }
    std::string text(const std::string& name) {
        return named(name,
                     KLVCommandPayloadRequestDisplayText::displayTextCommandWithString(name, 3.0));
    }
    // A running total over the whole connection, so callers compare it with an earlier count.
    size_t negativeAcknowledgements() const {
        size_t count = 0;
        for (const auto& frame : reader.received()) {
            count += frame.kind == dezsim::ReceivedFrame::Kind::NegativeAcknowledgement;
        }
        return count;
    }
    void setCard(dezsim::Card card) {
        auto device = reader.device();
        device.card = card;
        reader.setDevice(device);
    }

    // Must stay above the references below, which are bound to its members.
    test::DezSocketReader dez;
    dezsim::DezReader& reader = dez.reader;
    dezsim::DezReaderServer& server = dez.server;
    std::shared_ptr<KLVSocketManager>& socket = dez.socket;
    std::shared_ptr<KLVCommandManager>& link = dez.link;
    std::unique_ptr<KLVPinPlusReader>& facade = dez.facade;
    testing::ManagerEnvironment readers;
    std::shared_ptr<ZUDPaymentManager> payments;
    std::shared_ptr<RecordingStepController> controller =
        std::make_shared<RecordingStepController>();
    std::shared_ptr<RecordingEMVDelegate> delegate = std::make_shared<RecordingEMVDelegate>();
    std::shared_ptr<KLVEMVReaderStateMachine> machine;

private:
    // By the payload's bytes as text.
    std::map<std::string, std::string> names_;
};

// With a stop as the first answer, the run consists of the device-information request and a single
// gateway call, so both can be checked in full.
TEST_F(EMVRelayTest, TheStartAsksForDeviceInformationThenStartsAtTheGateway) {
    answer({{{"rpc", "start"}, {"result", kStopWithScreens}}});
    start();
    ASSERT_TRUE(waitForExit());
    EXPECT_EQ(machine->state(), KLVEMVReaderStateFinished);

    const auto commands = reader.commands();
    ASSERT_EQ(commands.size(), 1u);
    const auto frame =
        KLVFramedCommand::commandWithFramedData(commands[0].bytes, KLVDirectionRequest);
    // Compared as hex text so that a mismatch can be read in the test output.
    EXPECT_EQ(platform::hexString(frame->command()->payloadData()->payloadData()),
              platform::hexString(
                  platform::bytesFromHex("01 01 C1 C2 C3 C4 C5 C6 C7 C8 C9 CA CB CC CD CE CF")));

    const auto calls = gatewayCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].path, "/api/payment/pinplus/v0");
    EXPECT_EQ(calls[0].method, "start");
    // The identifier that SetUp had the payment manager create ties the request to this checkout.
    EXPECT_EQ(calls[0].transactionHeader, payments->uniqueCheckoutIdentifier());
    EXPECT_EQ(calls[0].params["checkout"],
              (nlohmann::json{{"app", "app-1"}, {"id", "checkout-1"}}));
    EXPECT_FALSE(calls[0].params.contains("tx_id"));
    // The one entry is the answer to the device-information request, reported in the same shape as
    // the answers to the gateway's own commands.
    const auto entries = responses(calls[0]);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0]["is_successful"], true);
    // The reader's whole answer message, general header included.
    const auto answerBytes = platform::base64Decode(entries[0]["response"].get<std::string>());
    ASSERT_TRUE(answerBytes);
    const auto message = KLVCommand::commandWithData(*answerBytes, KLVDirectionResponse);
    ASSERT_TRUE(message && message->payloadData());
    EXPECT_TRUE(message->payloadData()->is(KLVCommandDeviceInformation));
    EXPECT_EQ(controller->firstScreenKeys(), std::vector<std::string>{"result"});
}

// Holds the reader's answer to the command just sent until its receive time-out shows as the
// link's negative acknowledgement, then lets the answer come once.
class CommandTimeouts : public EMVRelayTest {
protected:
    // Proves the length of a time-out from both sides. For expectTimeout(2, 5.0) nothing may
    // happen up to 4.99 seconds, and the last 0.01 must bring the negative acknowledgement. The
    // count includes the device-information request, so the first command of a batch is number 2.
    void expectTimeout(size_t commandsAtReader, double seconds) {
        // Both conditions are needed before time moves: the command has arrived and the link is
        // waiting for its answer. Otherwise the clock would advance before the time-out had
        // started.
        ASSERT_TRUE(loop.runUntil([&] {
            return reader.commands().size() == commandsAtReader &&
                   link->state() == KLVCommandManager::WaitingForResponse;
        }));
        const size_t before = negativeAcknowledgements();
        test::advance(loop, *link, platform::seconds(seconds - 0.01));
        EXPECT_EQ(negativeAcknowledgements(), before) << "command " << commandsAtReader;
        test::advance(loop, *link, platform::seconds(0.01));
        ASSERT_TRUE(
            server.waitUntil([&] { return negativeAcknowledgements() > before; }, kPatience));
        // The answer and its repeat are dropped; the next negative acknowledgement brings one
        // copy, released while the reader goes on holding for the next command.
        reader.linkClosed();
        // After a negative acknowledgement the link waits the full time again, so the second one
        // takes another whole period.
        test::advance(loop, *link, platform::seconds(seconds));
        ASSERT_TRUE(
            server.waitUntil([&] { return negativeAcknowledgements() > before + 1; }, kPatience));
        server.releaseHeldAnswers();
    }
    void setHolding(bool hold) {
        auto knobs = reader.knobs();
        knobs.holdAnswers = hold;
        reader.setKnobs(knobs);
    }
};

// The gateway sends three requests but one entry in sdk_timeouts. The 5000 milliseconds apply to
// the first command as 5 seconds, and the other two wait 30 seconds each.
TEST_F(CommandTimeouts, OnlyTheFirstCommandGetsTheGivenTimeOutAndEachAnswerIsReported) {
    answer({{{"rpc", "start"},
             {"result",
              {{"tx_id", "TX-1"},
               {"reader",
                {{"requests", {echo("first"), echo("second"), echo("third")}},
                 {"sdk_timeouts", {5000}}}}}}},
            {{"rpc", "send_responses"}, {"result", kStopWithScreens}}});
    start();
    // The start call carries the device information, so that answer is already through and holding
    // cannot block it.
    ASSERT_TRUE(waitForGatewayCalls(1));
    setHolding(true);
    expectTimeout(2, 5.0);
    expectTimeout(3, 30.0);
    expectTimeout(4, 30.0);
    ASSERT_TRUE(waitForExit());
    EXPECT_EQ(namesSent(), (std::vector<std::string>{"first", "second", "third"}));
    const auto calls = gatewayCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].method, "send_responses");
    EXPECT_EQ(calls[1].params["tx_id"], "TX-1");
    // Once the transaction id is known, it stands in for the checkout reference.
    EXPECT_FALSE(calls[1].params.contains("checkout"));
    const auto entries = responses(calls[1]);
    // The batch is reported in one call with an entry for each command, not in a call per command.
    ASSERT_EQ(entries.size(), 3u);
    for (const auto& entry : entries) {
        EXPECT_EQ(entry["is_successful"], true);
        EXPECT_FALSE(entry["response"].get<std::string>().empty());
    }
}

TEST_F(EMVRelayTest, AFailedCommandStopsTheBatchAndItsCodeIsReported) {
    // Shorter than a general header: the link refuses it without sending anything.
    const std::string unusable = platform::base64Encode(platform::bytesFromHex("01 01"));
    answer({{{"rpc", "start"},
             {"result",
              {{"tx_id", "TX-2"},
               {"reader", {{"requests", {echo("first"), unusable, echo("third")}}}}}}},
            {{"rpc", "send_responses"}, {"result", kStopWithScreens}}});
    start();
    ASSERT_TRUE(waitForExit());
    // The refused command never reached the reader, and "third" was not tried after it.
    EXPECT_EQ(namesSent(), std::vector<std::string>{"first"});
    const auto calls = gatewayCalls();
    ASSERT_EQ(calls.size(), 2u);
    const auto entries = responses(calls[1]);
    // One success and one error; the command that was not tried has no entry at all.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0]["is_successful"], true);
    EXPECT_EQ(entries[1],
              (nlohmann::json{{"is_successful", false}, {"error", KLVReaderErrorNoCommand}}));
}

struct CardDetectionCase {
    const char* name;
    dezsim::Card card;
    // The expected names at the reader. Its length is also the expected number of responses
    // reported to the gateway.
    std::vector<std::string> order;
};

class CardDetection : public EMVRelayTest,
                      public ::testing::WithParamInterface<CardDetectionCase> {};

TEST_P(CardDetection, TheCommandsFollowTheCardTheReaderFinds) {
    setCard(GetParam().card);
    // The gateway hands over the commands by role and leaves the order to the machine, which picks
    // them by what the reader finds. The object's own order therefore does not matter, and a
    // command may be sent twice or not at all.
    const nlohmann::json commands = {
        {"display_text_please_wait", {{"cmd", text("please wait")}, {"app_timeout", 3000}}},
        {"card_status",
         {{"cmd", named("card status", readerRequest(4, {}))}, {"app_timeout", 3000}}},
        {"display_text_insert_card", {{"cmd", text("insert card")}, {"app_timeout", 3000}}},
        {"card_wait", {{"cmd", named("card wait", readerRequest(5, {0x1E}))}}},
        {"display_text_tx_aborted", {{"cmd", text("aborted")}, {"app_timeout", 3000}}},
        {"enter_protected_session", {{"cmd", echo("protected session")}, {"app_timeout", 3000}}}};
    answer({{{"rpc", "start"},
             {"result", {{"tx_id", "TX-3"}, {"reader", {{"unprotected_cmds", commands}}}}}},
            {{"rpc", "send_responses"}, {"result", kStopWithScreens}}});
    start();
    ASSERT_TRUE(waitForExit());
    EXPECT_EQ(namesSent(), GetParam().order);
    const auto calls = gatewayCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(responses(calls[1]).size(), GetParam().order.size());
    // The machine keeps the set it was given, while the detection state is back at 0 after the
    // run.
    EXPECT_EQ(machine->unprotectedCommands(), commands);
    EXPECT_EQ(machine->cardDetectionState(), 0);
}

// Without a card, the prompt to insert one is shown, the wait ends without result and the abort
// text follows. With a chip card the prompt is skipped, "please wait" is sent a second time after
// the wait, and the protected session begins. Both paths come to five commands.
INSTANTIATE_TEST_SUITE_P(
    EMVRelay, CardDetection,
    ::testing::Values(CardDetectionCase{"NoCard",
                                        dezsim::Card::None,
                                        {"please wait", "card status", "insert card", "card wait",
                                         "aborted"}},
                      CardDetectionCase{"ChipCard",
                                        dezsim::Card::Chip,
                                        {"please wait", "card status", "card wait", "please wait",
                                         "protected session"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A stop that brings no screen leaves the machine nothing to show, so it counts as an error. As
// the transaction is known, the machine asks the gateway with cancel, and the screens of that
// answer end the run.
TEST_F(EMVRelayTest, AStopWithoutScreensCancelsWithOnlyTheReasonAndTheTransaction) {
    answer({{{"rpc", "start"}, {"result", {{"tx_id", "TX-4"}, {"action", "stop"}}}},
            {{"rpc", "cancel"}, {"result", kStopWithScreens}}});
    start();
    ASSERT_TRUE(waitForExit());
    const auto calls = gatewayCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].method, "cancel");
    EXPECT_EQ(calls[1].params["reason"], "unknown");
    EXPECT_EQ(calls[1].params["tx_id"], "TX-4");
    // The failed start's parameters are not sent again.
    EXPECT_FALSE(calls[1].params.contains("reader"));
    EXPECT_FALSE(calls[1].params.contains("checkout"));
    EXPECT_FALSE(calls[1].params.contains("params"));
    EXPECT_EQ(machine->errorCount(), 1);
    EXPECT_EQ(controller->firstScreenKeys(), std::vector<std::string>{"result"});
}

// What the gateway may answer that the machine cannot use: each ends in the failed screen
// (no transaction is known) without a second gateway call.
struct BadAnswerCase {
    const char* name;
    // Holds only the answer; the test adds the rpc name.
    nlohmann::json rule;
};

class BadGatewayAnswer : public EMVRelayTest,
                         public ::testing::WithParamInterface<BadAnswerCase> {};

TEST_P(BadGatewayAnswer, RunsTheErrorPath) {
    auto rule = GetParam().rule;
    rule["rpc"] = "start";
    answer({rule});
    start();
    ASSERT_TRUE(waitForExit());
    EXPECT_EQ(machine->state(), KLVEMVReaderStateFinished);
    EXPECT_EQ(gatewayCalls().size(), 1u);
    EXPECT_EQ(controller->firstScreenKeys(), std::vector<std::string>{"failed_transaction_screen"});
    // The single command is the device-information request from before the start call.
    EXPECT_EQ(reader.commands().size(), 1u) << "no command reaches the reader";
}

// The cases move inwards through the answer: first the HTTP status and the JSON envelope, then
// request lists that are empty or cannot be decoded, then unprotected commands with a missing
// command, a time-out given as text or no usable role. The last is a valid result that asks for
// nothing.
INSTANTIATE_TEST_SUITE_P(
    EMVRelay, BadGatewayAnswer,
    ::testing::Values(
        BadAnswerCase{"HttpError", {{"status", 500}, {"body", "busy"}}},
        BadAnswerCase{"InvalidJson", {{"body", "{\"jsonrpc\": \"2.0\", \"result\": {"}}},
        BadAnswerCase{"ResultNotAnObject", {{"result", {1, 2}}}},
        BadAnswerCase{"NoResultNoError", {{"body", {{"jsonrpc", "2.0"}, {"id", 1}}}}},
        BadAnswerCase{"EmptyRequests",
                      {{"result", {{"reader", {{"requests", nlohmann::json::array()}}}}}}},
        BadAnswerCase{"EmptyCommand", {{"result", {{"reader", {{"requests", {""}}}}}}}},
        BadAnswerCase{"CommandNotBase64", {{"result", {{"reader", {{"requests", {"*not*"}}}}}}}},
        BadAnswerCase{
            "InitWithoutCommand",
            {{"result", {{"reader", {{"unprotected_cmds", {{"init", {{"app_timeout", 5}}}}}}}}}}},
        BadAnswerCase{
            "InitWithTextTimeout",
            {{"result",
              {{"reader",
                {{"unprotected_cmds", {{"init", {{"cmd", "AQE="}, {"app_timeout", "5000"}}}}}}}}}}},
        BadAnswerCase{"NeitherInitNorCardDetection",
                      {{"result",
                        {{"reader",
                          {{"unprotected_cmds",
                            {{"card_status", {{"cmd", "AQE="}, {"app_timeout", 5}}}}}}}}}}},
        BadAnswerCase{"NoActionNoCommandsNoScreens", {{"result", nlohmann::json::object()}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EMVRelayTest, AnAnswerWithNeitherResultNorErrorGivesTheEmptyAnswerError) {
    answer({{{"rpc", "start"}, {"body", {{"jsonrpc", "2.0"}, {"id", 1}}}}});
    start();
    ASSERT_TRUE(waitForExit());
    // Exactly one insertion and one counted error: the error path runs once and does not trigger
    // itself again.
    ASSERT_EQ(controller->insertions.size(), 1u);
    EXPECT_EQ(controller->insertions[0].firstScreenKey, "failed_transaction_screen");
    EXPECT_EQ(machine->errorCount(), 1);
}

// The card_status command is registered as well, so it would appear by name if the machine sent
// it.
TEST_F(EMVRelayTest, InitIsSentAloneWhateverElseCameWithIt) {
    const std::string init = echo("init");
    answer({{{"rpc", "start"},
             {"result",
              {{"tx_id", "TX-5"},
               {"transaction_message_key", "reading_card"},
               {"reader",
                {{"unprotected_cmds",
                  {{"init", {{"cmd", init}, {"app_timeout", 4000}}},
                   {"card_status", {{"cmd", echo("card status")}, {"app_timeout", 4000}}}}}}}}}},
            {{"rpc", "send_responses"}, {"result", kStopWithScreens}}});
    start();
    ASSERT_TRUE(waitForExit());
    EXPECT_EQ(namesSent(), std::vector<std::string>{"init"});
    // Unlike a card-detection set, a set with init is not kept for later.
    EXPECT_EQ(machine->unprotectedCommands(), nlohmann::json::object());
    EXPECT_EQ(delegate->count("displayStringForKey:reading_card"), 1u);
}

TEST_F(EMVRelayTest, AfterAStopWithScreensItsCommandsStillRunThenTheFlagClears) {
    // Works on a copy, since the constant is shared by the other tests.
    auto stop = kStopWithScreens;
    stop["tx_id"] = "TX-6";
    stop["reader"] = {{"requests", {echo("leave"), echo("goodbye")}}};
    answer({{{"rpc", "start"}, {"result", stop}}});
    start();
    ASSERT_TRUE(waitForExit());
    // The exit is reported without waiting for these commands, so they are awaited separately.
    ASSERT_TRUE(loop.runUntil([&] { return namesSent().size() == 2; }));
    EXPECT_EQ(namesSent(), (std::vector<std::string>{"leave", "goodbye"}));
    EXPECT_TRUE(machine->shouldNotResetPaymentManagerRunningState());
    // The delay counts from the last answer, which may still be on its way back.
    ASSERT_TRUE(loop.runUntil([&] { return link->state() == KLVCommandManager::Idle; }));
    test::settle(*link);
    EXPECT_TRUE(payments->stateMachineIsRunning());
    // The running flag is cleared two seconds after the last answer: still set at 1.9, cleared
    // with the remaining 0.1.
    test::advance(loop, *link, platform::seconds(1.9));
    EXPECT_TRUE(payments->stateMachineIsRunning());
    test::advance(loop, *link, platform::seconds(0.1));
    EXPECT_FALSE(payments->stateMachineIsRunning());
    // The responses to "leave" and "goodbye" are not reported; the start stays the only call.
    EXPECT_EQ(gatewayCalls().size(), 1u);
}

} // namespace
} // namespace payment
