/*
 * Runs the payment host's link layer on its socket transport against the simulated reader. A test
 * sends a command through the fixture, the reader answers or misbehaves as its knobs say, and the
 * checks compare the outcome at the link with the reader's own record of frames. Two kinds of
 * waiting meet here: advance() moves the link's timers on, while receivedFrames() and waitUntil()
 * let the reader catch up. A test that steps through timeouts therefore waits for each frame to
 * arrive before it advances again.
 */
#include "payment/ReaderManager/PinPlusReader/ByteString.h"
#include "payment/ReaderManager/PinPlusReader/KLVCommandPayloadRequestGetDeviceInfo.h"
#include "payment/ReaderManager/PinPlusReader/KLVCommandPayloadResponseGetDeviceInfo.h"
#include "payment/ReaderManager/PinPlusReader/KLVReaderError.h"
#include "payment/ReaderManager/PinPlusReader/tests/LinkFixture.h"
#include "tools/dez-reader-sim/DezReader.h"
#include "tools/dez-reader-sim/DezReaderServer.h"

#include <gtest/gtest.h>

using namespace payment;
using namespace payment::test;
using dezsim::DezReaderKnobs;
using dezsim::ReceivedFrame;

namespace {

// 6 general-header bytes at the socket's 0.05 s (single precision) per byte, plus 1.5 s.
constexpr double kAckTimeout = 6 * static_cast<double>(0.05f) + 1.5;
constexpr std::chrono::milliseconds kPatience(10000);

// Forwards a transport's reports to the link and counts its errors.
class CountingDelegate final : public KLVPhysicalLayerDelegate {
public:
    explicit CountingDelegate(std::shared_ptr<KLVCommandManager> link) : link_(std::move(link)) {}
    void didReceiveData(const platform::Bytes& data) override { link_->didReceiveData(data); }
    void didReceiveError(const platform::Error& error) override {
        ++errors;
        link_->didReceiveError(error);
    }
    void didFinishSending() override { link_->didFinishSending(); }
    void managerDidWakeReader(KLVPhysicalLayerManager& manager, bool successfully) override {
        link_->managerDidWakeReader(manager, successfully);
    }
    std::shared_ptr<platform::Bundle>
    bundleContainingReaderResourcesForManager(KLVPhysicalLayerManager& manager) override {
        return link_->bundleContainingReaderResourcesForManager(manager);
    }

    // Atomic, so that the test can read the count even if reports arrive on another thread.
    std::atomic<int> errors{0};

private:
    std::shared_ptr<KLVCommandManager> link_;
};

// The link layer on the socket transport, talking over loopback TCP to the simulated reader.
class LinkWithSimulatedReaderTest : public LinkFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.start(0).ok());
        // Captures a weak pointer, so the registered factory does not keep the socket alive and
        // yields null once it is gone.
        registry.registerTransport(KLVTransportTypeSocket,
                                   [weak = std::weak_ptr(socket)] { return weak.lock(); });
        link = KLVCommandManager::create(registry, statistics);
        link->setTransportType(KLVTransportTypeSocket);
        connect();
    }

    // The transport closes before the reader goes, so that the reader's hang-up at the end does
    // not reach the link as a transport error while the test lets go of it.
    void TearDown() override {
        socket->reset();
        settle();
    }

    // Returns once the server has counted one more link than before. Without the count, a
    // reconnect could be satisfied by the state of the old link, and a test could go on before the
    // server has accepted the new one.
    void connect() {
        int links = server.counters().connections;
        ASSERT_TRUE(socket->connectToIP("127.0.0.1", server.port()));
        ASSERT_TRUE(server.waitUntil(
            [&] { return server.connected() && server.counters().connections == links + 1; },
            kPatience));
    }

    // Starts from the reader's current knobs, so settings that the change does not name stay as
    // they are.
    void setKnobs(const std::function<void(DezReaderKnobs&)>& change) {
        DezReaderKnobs knobs = reader.knobs();
        change(knobs);
        reader.setKnobs(knobs);
    }

    // Waits until the reader has received `count` frames in all and returns them.
    std::vector<ReceivedFrame> receivedFrames(size_t count) {
        // A timeout is not fatal: the frames received so far are returned. There may also be more
        // than asked for, so callers compare the list themselves.
        EXPECT_TRUE(server.waitUntil([&] { return reader.received().size() >= count; }, kPatience))
            << "the reader got " << reader.received().size() << " of " << count << " frames";
        return reader.received();
    }

    static std::vector<ReceivedFrame::Kind> kinds(const std::vector<ReceivedFrame>& frames) {
        std::vector<ReceivedFrame::Kind> kinds;
        for (const ReceivedFrame& f : frames) {
            kinds.push_back(f.kind);
        }
        return kinds;
    }

    dezsim::DezReader reader;
    dezsim::DezReaderServer server{reader};
};

constexpr auto Command = ReceivedFrame::Kind::Command;
constexpr auto Nack = ReceivedFrame::Kind::NegativeAcknowledgement;

} // namespace

TEST_F(LinkWithSimulatedReaderTest, ReadsTheDeviceInformationTheReaderReports) {
    std::vector<uint8_t> tags;
    for (uint8_t tag = 0xC1; tag <= 0xCF; ++tag) {
        tags.push_back(tag);
    }
    auto answer =
        send(KLVCommandPayloadRequestGetDeviceInfo::getDeviceInfoPayloadWithTags(tags), 5);
    ASSERT_TRUE(waitFor(answer));
    ASSERT_FALSE(answer->error);
    auto info = std::dynamic_pointer_cast<KLVCommandPayloadResponseGetDeviceInfo>(
        answer->response->payloadData());
    ASSERT_TRUE(info);
    EXPECT_EQ(info->svppSw(), "2.5.0.17");
    EXPECT_EQ(info->baseSw(), "1.4.2.0");
    EXPECT_EQ(info->serialNumber(), "0521004217");
    EXPECT_EQ(info->terminalSerialNumber(), "100000004217");
    EXPECT_EQ(info->batteryState(), 85u);
    EXPECT_EQ(info->maxPayloadSize(), 1024u);
    EXPECT_EQ(info->automaticPowerOffTimeOut(), 300u);
}

TEST_F(LinkWithSimulatedReaderTest, NumbersCommandsFromOneTo255ThenOneAgain) {
    for (int i = 1; i <= 256; ++i) {
        auto answer = send(batteryRequest());
        ASSERT_TRUE(waitFor(answer)) << "command " << i;
        ASSERT_FALSE(answer->error) << "command " << i;
        EXPECT_EQ(answer->response->sequenceNumber(), i <= 255 ? i : 1);
    }
    auto commands = reader.commands();
    ASSERT_EQ(commands.size(), 256u);
    for (size_t i = 0; i < commands.size(); ++i) {
        // Counting from 0, index 254 has number 255 and index 255 has 1 again, so 0 is skipped.
        // The reused number must not make the reader take the command for a resend.
        ASSERT_EQ(commands[i].sequenceNumber, i < 255 ? i + 1 : 1) << "command " << i + 1;
        EXPECT_FALSE(commands[i].resend);
    }
}

TEST_F(LinkWithSimulatedReaderTest, ACommandTheReaderRefusesIsSentAgainWithItsNumber) {
    // Uses up numbers 1 and 2, so the refused command gets 3.
    for (int used = 1; used <= 2; ++used) {
        ASSERT_TRUE(waitFor(send(batteryRequest())));
    }
    setKnobs([](auto& k) { k.refuseCommands = 2; });
    auto answer = send(batteryRequest());
    ASSERT_TRUE(waitFor(answer));
    EXPECT_FALSE(answer->error);
    auto commands = reader.commands();
    // Two earlier commands plus three transmissions of the third: two refused, one accepted. Of
    // those three, the one at index 2 is the original and the others are resends.
    ASSERT_EQ(commands.size(), 5u);
    for (size_t i = 2; i < 5; ++i) {
        EXPECT_EQ(commands[i].sequenceNumber, 3);
        EXPECT_EQ(commands[i].resend, i > 2);
    }
}

TEST_F(LinkWithSimulatedReaderTest, WithoutAcknowledgementTheCommandGoesThreeTimesThenFails35) {
    setKnobs([](auto& k) { k.ignoreCommands = dezsim::kAlways; });
    auto answer = send(batteryRequest());
    receivedFrames(1);
    auto resends = [&] {
        return statistics.currentEvent()->figures().resend;
    };
    // Each pass stops 0.01 s short of the 1.8 s timeout and sees no new resend; the last 0.01 s
    // then brings one. The count goes from 0 to 1 for the second transmission and from 1 to 2 for
    // the third.
    for (size_t sent = 2; sent <= 3; ++sent) {
        advance(kAckTimeout - 0.01);
        EXPECT_EQ(resends(), sent - 2) << "a resend came early";
        advance(0.01);
        EXPECT_EQ(resends(), sent - 1);
        receivedFrames(sent);
    }
    EXPECT_FALSE(answer->done);
    // The third timeout ends the command with error 35 instead of a fourth transmission.
    advance(kAckTimeout);
    ASSERT_TRUE(answer->done);
    EXPECT_TRUE(answer->error->is(kKLVReaderDomainIdentifier, 35));
    auto commands = reader.commands();
    ASSERT_EQ(commands.size(), 3u);
    for (const ReceivedFrame& c : commands) {
        EXPECT_EQ(c.sequenceNumber, 1);
    }
    EXPECT_TRUE(commands[1].resend && commands[2].resend);
    EXPECT_EQ(link->state(), KLVCommandManager::Idle);
}

TEST_F(LinkWithSimulatedReaderTest, CorruptAnswersAfterTheAcknowledgementGetNacks) {
    struct Case {
        int corruptAnswers;
        std::optional<long> error;
    };
    // Three negative acknowledgements per transmission: the fourth corrupt answer ends it.
    for (Case c : {Case{3, std::nullopt}, Case{dezsim::kAlways, 34}}) {
        // Both cases share one reader, so the record is emptied to let receivedFrames(4) count
        // this case alone.
        reader.clearRecord();
        setKnobs([&](auto& k) { k.corruptAnswers = c.corruptAnswers; });
        auto answer = send(batteryRequest());
        ASSERT_TRUE(waitFor(answer));
        uint8_t number = link->sequenceCounter();
        auto frames = receivedFrames(4);
        // Both cases leave the same record. With 3 corrupt answers the fourth is good and
        // completes the command; with kAlways the fourth is corrupt too and gives error 34 without
        // another negative acknowledgement.
        EXPECT_EQ(kinds(frames), (std::vector{Command, Nack, Nack, Nack}));
        for (const ReceivedFrame& f : frames) {
            EXPECT_EQ(f.sequenceNumber, number);
        }
        if (c.error) {
            EXPECT_TRUE(answer->error->is(kKLVReaderDomainIdentifier, *c.error));
        } else {
            EXPECT_FALSE(answer->error);
        }
        setKnobs([](auto& k) { k.corruptAnswers = 0; });
    }
}

TEST_F(LinkWithSimulatedReaderTest, AnAnswerInPiecesWithoutAcknowledgementCompletes) {
    // The answer arrives byte by byte with no acknowledgement before it, so it has to complete the
    // command alone.
    setKnobs([](auto& k) {
        k.dropAcknowledgements = dezsim::kAlways;
        k.pieceSize = 1;
    });
    auto answer = send(batteryRequest());
    ASSERT_TRUE(waitFor(answer));
    ASSERT_FALSE(answer->error);
    EXPECT_EQ(hexDescription(answer->response->payloadData()->payloadData()), "01010000CC0155");
}

TEST_F(LinkWithSimulatedReaderTest, ASendWhileBusyFails48AndAMissingCommand49) {
    // The held answer keeps the first command pending, so the link is still busy for the next two
    // sends.
    setKnobs([](auto& k) { k.holdAnswers = true; });
    auto pending = send(batteryRequest());
    receivedFrames(1);
    auto busy = send(batteryRequest());
    // While busy, even a missing command is refused as busy.
    auto missingWhileBusy = send(nullptr);
    ASSERT_TRUE(waitFor(busy));
    ASSERT_TRUE(waitFor(missingWhileBusy));
    EXPECT_TRUE(busy->error->is(kKLVReaderDomainIdentifier, 48));
    EXPECT_TRUE(missingWhileBusy->error->is(kKLVReaderDomainIdentifier, 48));
    EXPECT_FALSE(pending->done);

    server.releaseHeldAnswers();
    ASSERT_TRUE(waitFor(pending));
    EXPECT_FALSE(pending->error);
    auto missing = send(nullptr);
    ASSERT_TRUE(waitFor(missing));
    EXPECT_TRUE(missing->error->is(kKLVReaderDomainIdentifier, 49));
    // The sends that failed with 48 and 49 did not reach the reader; its record holds the first
    // command alone.
    EXPECT_EQ(reader.commands().size(), 1u);
}

TEST_F(LinkWithSimulatedReaderTest, AReaderThatHangsUpFailsThePendingCommandOnceAndResets) {
    // The reader stays silent, so the command is still waiting when the connection drops.
    setKnobs([](auto& k) { k.ignoreCommands = 1; });
    auto answer = send(batteryRequest());
    receivedFrames(1);
    auto counting = std::make_shared<CountingDelegate>(link);
    // Put in place before the hang-up so that its error is counted. It stays on the socket
    // afterwards and passes on the data that the command after reconnecting needs.
    socket->setDelegate(counting);
    server.dropConnection();
    ASSERT_TRUE(waitFor(answer));
    EXPECT_TRUE(answer->error->is(kKLVReaderDomainIdentifier, 21));
    settle();
    EXPECT_EQ(answer->calls, 1);
    EXPECT_EQ(counting->errors.load(), 1);
    EXPECT_EQ(socket->sockfd(), KLVSocketManager::kClosed);
    EXPECT_EQ(link->state(), KLVCommandManager::Idle);
    // No deadline left means that the failed command's timer is gone and cannot fire into the next
    // command.
    EXPECT_FALSE(platform::mainQueue().nextDeadline());

    connect();
    auto next = send(batteryRequest());
    ASSERT_TRUE(waitFor(next));
    EXPECT_FALSE(next->error);
    EXPECT_EQ(next->response->sequenceNumber(), 1) << "numbering starts afresh";
}

TEST_F(LinkWithSimulatedReaderTest, UnsolicitedMessagesReachTheCallbackOnTheMainQueue) {
    std::vector<uint8_t> heard;
    link->setUnsolicitedMessageCallback([&](uint8_t id) {
        EXPECT_TRUE(platform::mainQueue().isCurrent());
        heard.push_back(id);
    });
    setKnobs([](auto& k) { k.holdAnswers = true; });
    auto pending = send(batteryRequest());
    // The reader must have the command first, so that the message comes while its answer is still
    // awaited.
    receivedFrames(1);
    server.sendUnsolicited(0x42);
    ASSERT_TRUE(loop.runUntil([&] { return heard.size() == 1; }));
    server.releaseHeldAnswers();
    ASSERT_TRUE(waitFor(pending));
    EXPECT_FALSE(pending->error);

    // While idle: the message is passed on, and no timer or negative acknowledgement follows.
    setKnobs([](auto& k) { k.holdAnswers = false; });
    server.sendUnsolicited(0x07);
    ASSERT_TRUE(loop.runUntil([&] { return heard.size() == 2; }));
    settle();
    EXPECT_FALSE(platform::mainQueue().nextDeadline());
    // Gives a timer left over from the message a minute to act. The record checked at the end must
    // then show just the two commands.
    advance(60);
    auto next = send(batteryRequest());
    ASSERT_TRUE(waitFor(next));
    EXPECT_EQ(heard, (std::vector<uint8_t>{0x42, 0x07}));
    EXPECT_EQ(kinds(reader.received()), (std::vector{Command, Command}));
}

TEST_F(LinkWithSimulatedReaderTest, ALinkCompletionMessageCompletesWhateverItsNumber) {
    setKnobs([](auto& k) { k.holdAnswers = true; });
    auto pending = send(batteryRequest());
    receivedFrames(1);
    // A payload starting 80 00 ends the pending command although its number, hex 77, is not the
    // command's own. The real answer is still held in the reader.
    server.sendFrame({0x80, 0x00, 0x12}, 0x77);
    ASSERT_TRUE(waitFor(pending));
    EXPECT_FALSE(pending->error);
    EXPECT_EQ(pending->response->sequenceNumber(), 0x77);
}

TEST_F(LinkWithSimulatedReaderTest, WakeRequestsOnTheSocketTransportFailAtOnce) {
    std::vector<bool> answers;
    auto wake = [&](bool success, const std::optional<platform::Error>&) {
        EXPECT_TRUE(platform::mainQueue().isCurrent());
        answers.push_back(success);
    };
    // Two requests in a row must each get a failure of their own; the settle() below would bring
    // out an answer given twice.
    link->wakeReader("reader", wake);
    link->wakeReader("reader", wake);
    ASSERT_TRUE(loop.runUntil([&] { return answers.size() == 2; }));
    EXPECT_EQ(answers, (std::vector<bool>{false, false}));
    settle();
    EXPECT_EQ(answers.size(), 2u);
}
