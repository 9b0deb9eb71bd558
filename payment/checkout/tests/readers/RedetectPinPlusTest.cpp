/*
 * Checks how the manager finds out again what DEZ+ reader it is talking to, by the answers to the
 * caller and by the commands that reach the simulated reader. A redetection asks for device
 * information; if a protected session refuses it, the manager sends a command to leave the session
 * and asks once more. On the Manchester line the frequency is set before the first question.
 * Handing over a configuration restarts the transport, so the socket has to be connected again
 * after it and before the next exchange with the reader.
 */
#include "payment/ReaderManager/PinPlusReader/KLVCommandCode.h"
#include "payment/ReaderManager/PinPlusReader/KLVCommandPayloadResponseGetDeviceInfo.h"
#include "payment/ReaderManager/PinPlusReader/KLVReaderError.h"
#include "payment/ReaderManager/PinPlusReader/KLVStatusWord.h"
#include "payment/ReaderManager/PinPlusReader/tests/reader/SimulatedReaderFixture.h"
#include "payment/checkout/tests/ReaderManagerFixture.h"

#include <gtest/gtest.h>

namespace payment::test {
namespace {

// What one redetection answered.
struct Redetection {
    // A count, so that an answer given twice does not pass for one. It also tells whether the
    // other fields have been filled in.
    int calls = 0;
    bool success = false;
    std::shared_ptr<KLVCommandPayloadResponseGetDeviceInfo> information;
    std::optional<platform::Error> error;
};

// The manager on the facade of the simulated DEZ+ reader, reached over loopback TCP.
class RedetectPinPlus : public SimulatedReaderFixture {
protected:
    // The base has to run first, since it makes the facade the manager is created on. Setting the
    // configuration restarts the transport, so connecting is the last step.
    void SetUp() override {
        SimulatedReaderFixture::SetUp();
        manager = harness.create(facade.get(), nullptr);
        manager->setSupportedReadersMask(ZUDReaderMaskPinPlus);
        manager->setReaderConfiguration(configurationOfType(KLVTransportTypeSocket));
        reconnect();
    }

    // Handing a configuration to the facade restarts its transport (a redetection does so at
    // its end): connect again.
    void reconnect() {
        // Read before connecting, because the server may still count the old link as connected for
        // a moment. If the counter stands at 1, the wait ends when it reaches 2 and that link is
        // up.
        const int links = server.counters().connections;
        ASSERT_TRUE(socket->connectToIP("127.0.0.1", server.port()));
        ASSERT_TRUE(server.waitUntil(
            [&] { return server.connected() && server.counters().connections == links + 1; },
            kPatience));
    }

    std::shared_ptr<Redetection> redetect() {
        auto heard = std::make_shared<Redetection>();
        manager->redetectPinPlus([heard](bool success, auto information, auto error) {
            EXPECT_TRUE(platform::mainQueue().isCurrent());
            ++heard->calls;
            heard->success = success;
            heard->information = information;
            heard->error = error;
        });
        EXPECT_TRUE(loop.runUntil([&] { return heard->calls > 0; }));
        // Lets a second answer come in before the caller looks at the number of calls.
        settle();
        return heard;
    }

    // A redetection of a reader that does not answer: the link's time-outs run on the clock.
    std::shared_ptr<Redetection> redetectSilentReader() {
        // Set before the redetection starts, so that even its first command stays unanswered.
        changeKnobs([](dezsim::DezReaderKnobs& k) { k.ignoreCommands = dezsim::kAlways; });
        auto heard = std::make_shared<Redetection>();
        manager->redetectPinPlus([heard](bool success, auto information, auto error) {
            ++heard->calls;
            heard->success = success;
            heard->information = information;
            heard->error = error;
        });
        // The first command must reach the reader before time moves, or its time-out could run
        // out before it was even sent.
        EXPECT_TRUE(loop.runUntil([&] { return !reader.commands().empty() || heard->calls > 0; }));
        // Up to 40 seconds in steps of one, which leaves room for repeated time-outs, and no
        // further than the answer. If none comes, the result goes back with calls at 0, which the
        // callers check.
        for (int i = 0; i < 40 && heard->calls == 0; ++i) {
            advance(1);
        }
        return heard;
    }

    // The codes of the commands the reader received, in order.
    std::vector<KLVCommandCode> codesReceived() const {
        std::vector<KLVCommandCode> codes;
        for (const auto& c : reader.commands()) {
            // The module comes first in a KLVCommandCode and the command second.
            codes.push_back({c.moduleID, c.commandID});
        }
        return codes;
    }

    // The stored command's own bytes (general header and payload).
    static platform::Bytes readyCommand(KLVCommandCode code) {
        // The payload is built with no data of its own. This call takes the command before the
        // module, the reverse of their order in KLVCommandCode, so the fields are passed by name.
        return KLVCommand::commandWithPayload(
                   KLVCommandPayload::payloadDataWithCommandID(code.commandID, code.moduleID, {},
                                                               KLVDirectionRequest))
            ->dataWithGeneralHeader();
    }

    ManagerHarness harness;
    std::shared_ptr<ZUDReaderManager> manager;
};

// The command the manager falls back on to end a protected session when no stored command does so.
// The simulated reader leaves its session on receiving it.
constexpr KLVCommandCode kLeave = KLVCommandSystem2;
constexpr KLVCommandCode kInfo = KLVCommandDeviceInformation;

TEST_F(RedetectPinPlus, IdentifiesTheReaderByItsFourTags) {
    const auto heard = redetect();
    EXPECT_EQ(heard->calls, 1);
    EXPECT_TRUE(heard->success);
    // The streamed text is evaluated only when the expectation fails, and then there is an error
    // to take the code from.
    EXPECT_FALSE(heard->error) << heard->error->code;
    ASSERT_TRUE(heard->information);
    EXPECT_EQ(heard->information->svppSw(), "2.5.0.17");

    const auto commands = reader.commands();
    ASSERT_EQ(commands.size(), 1u);
    // Two leading bytes and then the four tags that are asked for: CC, C1, C7 and CE. They are
    // searched for within the command's bytes because the frame puts other bytes around the
    // payload.
    const platform::Bytes expectedPayload{0x01, 0x01, 0xCC, 0xC1, 0xC7, 0xCE};
    const auto& bytes = commands[0].bytes;
    EXPECT_NE(
        std::search(bytes.begin(), bytes.end(), expectedPayload.begin(), expectedPayload.end()),
        bytes.end());

    EXPECT_EQ(manager->readerType(), ZUDReaderManagerReaderTypePinPlus);
    ASSERT_NE(manager->currentReader(), nullptr);
    EXPECT_EQ(manager->currentReader()->type(), ZUDReaderManagerReaderTypePinPlus);
    // The listeners must hear of the detected device once, not once per step of the detection.
    EXPECT_EQ(harness.changes.count(kZUDReaderManagerNotificationNamePinDeviceDetected), 1u);
}

// A reader that answers the first question is in no protected session, so the stored command has
// served its turn. It is dropped, or a later redetection could send it.
TEST_F(RedetectPinPlus, ASuccessClearsTheStoredLeaveCommandWithoutSendingIt) {
    manager->setLeaveProtectedModeCommandData(readyCommand(kLeave));
    const auto heard = redetect();
    EXPECT_TRUE(heard->success);
    EXPECT_EQ(codesReceived(), (std::vector<KLVCommandCode>{kInfo}));
    EXPECT_FALSE(manager->leaveProtectedModeCommandData());
}

TEST_F(RedetectPinPlus, LeavesAProtectedSessionAndAsksExactlyOnceMore) {
    // Traced for the last case: the information is refused, the stored echo is refused as well,
    // the built-in leave command ends the session, and the second question is answered. In the
    // first two cases the leave command follows the first refusal directly, be it the built-in or
    // the stored one.
    const struct {
        const char* name;
        std::optional<KLVCommandCode> stored;
        std::vector<KLVCommandCode> sent;
    } cases[] = {
        {"no stored command", std::nullopt, {kInfo, kLeave, kInfo}},
        {"stored command ends the session", kLeave, {kInfo, kLeave, kInfo}},
        {"stored command not allowed either",
         KLVCommandEcho,
         {kInfo, KLVCommandEcho, kLeave, kInfo}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The redetection of the round before has restarted the transport at its end, so each
        // round needs a new connection.
        reconnect();
        // The record is cleared so that the comparison sees this round's commands alone. The
        // session is switched on again because the previous round ended it.
        reader.clearRecord();
        changeDevice([](dezsim::DezDevice& d) { d.inProtectedSession = true; });
        if (c.stored) {
            manager->setLeaveProtectedModeCommandData(readyCommand(*c.stored));
        }
        const auto heard = redetect();
        EXPECT_EQ(heard->calls, 1);
        EXPECT_TRUE(heard->success);
        EXPECT_EQ(codesReceived(), c.sent);
        EXPECT_FALSE(manager->leaveProtectedModeCommandData());
        EXPECT_EQ(manager->readerType(), ZUDReaderManagerReaderTypePinPlus);
    }
}

TEST_F(RedetectPinPlus, AReaderThatStaysProtectedIsNotReportedAsDetected) {
    // The stored command is taken without ending the session, so the repeat is refused too.
    changeDevice([](dezsim::DezDevice& d) { d.inProtectedSession = true; });
    manager->setLeaveProtectedModeCommandData(readyCommand(KLVCommandFirmwareSignature));
    // Starts from a known type, so that the unknown type at the end is shown to come from the
    // failed redetection.
    manager->setReaderType(ZUDReaderManagerReaderTypePinPlus);

    const auto heard = redetect();
    // The reader accepts the stored command, so the built-in leave command is not tried after it.
    // The repeated question is the last one: a second refusal ends the redetection instead of
    // starting another round.
    EXPECT_EQ(codesReceived(),
              (std::vector<KLVCommandCode>{kInfo, KLVCommandFirmwareSignature, kInfo}));
    EXPECT_FALSE(heard->success);
    ASSERT_TRUE(heard->error);
    EXPECT_EQ(heard->error->domain, kKLVReaderDomainIdentifier);
    EXPECT_EQ(heard->error->code, KLVReaderErrorResponseCorrupt);
    // The refused answer is handed over next to the error, so the caller can read the status the
    // reader gave.
    ASSERT_TRUE(heard->information);
    EXPECT_EQ(heard->information->status(), KLVStatusNotAllowed);
    EXPECT_EQ(manager->readerType(), ZUDReaderManagerReaderTypeUnknown);
    EXPECT_EQ(harness.changes.count(kZUDReaderManagerNotificationNamePinDeviceDetected), 0u);
}

TEST_F(RedetectPinPlus, AnUnpluggedAudioReaderIsNotAsked) {
    manager->setReaderType(ZUDReaderManagerReaderTypeDeviceUnplugged);
    const auto heard = redetect();
    EXPECT_EQ(heard->calls, 1);
    EXPECT_FALSE(heard->success);
    ASSERT_TRUE(heard->error);
    EXPECT_TRUE(heard->error->is(kKLVReaderDomainIdentifier, 19));
    // The refusal comes from the manager itself, before a command goes out, and the unplugged type
    // stays as it was.
    EXPECT_TRUE(reader.commands().empty());
    EXPECT_EQ(manager->readerType(), ZUDReaderManagerReaderTypeDeviceUnplugged);
}

TEST_F(RedetectPinPlus, ASilentReaderFailsWithTheLinkErrorAndLeavesTheTypeUnknown) {
    manager->setReaderType(ZUDReaderManagerReaderTypePinPlus);
    const auto heard = redetectSilentReader();
    EXPECT_EQ(heard->calls, 1);
    EXPECT_FALSE(heard->success);
    ASSERT_TRUE(heard->error);
    EXPECT_EQ(heard->error->domain, kKLVReaderDomainIdentifier);
    // A question for information that gets no reply costs the reader its known type. A failed line
    // setting, tested further down, leaves the type alone.
    EXPECT_EQ(manager->readerType(), ZUDReaderManagerReaderTypeUnknown);
}

// The loopback socket carries the frames in place of the Manchester audio line, so that the
// manager takes the configuration for one.
class RedetectOverManchester : public RedetectPinPlus {
protected:
    void SetUp() override {
        // Registered before the base's set-up, so that the transport type is known when a
        // configuration asks for it. The same socket then serves both types, and the weak pointer
        // leaves its lifetime to the fixture.
        registry.registerTransport(KLVTransportTypeAudioPPCom,
                                   [weak = std::weak_ptr(socket)] { return weak.lock(); });
        RedetectPinPlus::SetUp();
        auto configuration = configurationOfType(KLVTransportTypeAudioPPCom);
        configuration.setRecvFrequency(3150.0f);
        // Replaces the socket configuration that the base's set-up has given. This restarts the
        // transport once more, hence the second connection.
        manager->setReaderConfiguration(configuration);
        reconnect();
    }
};

TEST_F(RedetectOverManchester, SetsTheLineFrequencyBeforeAskingForTheInformation) {
    const auto heard = redetect();
    EXPECT_TRUE(heard->success);
    EXPECT_EQ(codesReceived(), (std::vector<KLVCommandCode>{KLVCommandSetComParameters, kInfo}));
    // The frequency goes out multiplied by a thousand: 3150.0 in the configuration reaches the
    // reader as the whole number 3150000. The list has one entry, so the line was set once.
    EXPECT_EQ(reader.device().communicationParameters, (std::vector<uint32_t>{3150000}));
}

TEST_F(RedetectOverManchester, AFailedLineSettingEndsTheRedetectionWithItsErrorAndKeepsTheType) {
    manager->setReaderType(ZUDReaderManagerReaderTypePinPlus);
    const auto heard = redetectSilentReader();
    EXPECT_EQ(heard->calls, 1);
    EXPECT_FALSE(heard->success);
    EXPECT_FALSE(heard->information);
    ASSERT_TRUE(heard->error);
    // The link sends the command again before it gives up; nothing else goes out.
    const auto codes = codesReceived();
    ASSERT_FALSE(codes.empty());
    // The number of repeats is left to the link, so the test checks the kind of each command and
    // not how many there were. A question for information among them would mean that the
    // redetection went on after the failure.
    for (const auto& code : codes) {
        EXPECT_EQ(code, KLVCommandSetComParameters);
    }
    // The redetection ended before it asked what the reader is, so it learned nothing that could
    // replace the known type.
    EXPECT_EQ(manager->readerType(), ZUDReaderManagerReaderTypePinPlus);
}

} // namespace
} // namespace payment::test
