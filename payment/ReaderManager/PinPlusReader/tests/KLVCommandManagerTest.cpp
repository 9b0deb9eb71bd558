/*
 * Runs the command manager against a scripted peer on the socket transport and checks what it
 * sends, when it sends it and how a command completes. A typical test sends a command, reads the
 * frame that reached the peer, writes reply bytes back, then waits for the recorded answer or
 * advances the clock by an exact timeout. The statistics event gives a second account of the same
 * exchange: resends, timeouts, faults and the final error code. Incoming bytes are handled by the
 * loop, so a test has to wait for their effect before it moves the clock.
 */
#include "payment/ReaderManager/PinPlusReader/KLVReaderError.h"
#include "payment/ReaderManager/PinPlusReader/tests/LinkFixture.h"

#include <gtest/gtest.h>

using namespace payment;
using namespace payment::test;
using platform::Bytes;
using platform::bytesFromHex;

namespace {

// 6 general-header bytes at the socket's 0.05 s (single precision) per byte, plus 1.5 s.
constexpr double kAckTimeout = 6 * static_cast<double>(0.05f) + 1.5;

// Adds to the link fixture a view of the statistics for tests that expect a single command to be
// recorded.
class KLVCommandManagerTest : public LinkFixture {
protected:
    // Expects exactly one event, and falls back to an empty Json so that a missing event fails the
    // test instead of reading from an empty list. It also works while the command is still
    // pending.
    Json onlyEvent() {
        auto events = statistics.events();
        EXPECT_EQ(events.size(), 1u);
        return events.empty() ? Json() : events.back()->dictionaryRepresentation();
    }
};

} // namespace

TEST_F(KLVCommandManagerTest, NumbersRunFromOneTo255ThenWrapToOne) {
    // One round more than there are numbers: command 255 is followed by 1, as 0 is skipped on
    // wrapping. Each command must be answered before the next, because a send while another is
    // pending is refused.
    for (int i = 1; i <= 256; ++i) {
        auto answer = send(batteryRequest());
        auto frame = sentFrame();
        ASSERT_TRUE(frame);
        // Byte 3 is the sequence number; the start byte and the two length bytes come before it.
        ASSERT_EQ((*frame)[3], i <= 255 ? i : 1) << "command " << i;
        peer.write(deviceInfoReply((*frame)[3]));
        ASSERT_TRUE(waitFor(answer));
        ASSERT_FALSE(answer->error);
        ASSERT_TRUE(answer->response);
        EXPECT_EQ(answer->response->sequenceNumber(), (*frame)[3]);
    }
    EXPECT_EQ(statistics.events().size(), 256u);
}

TEST_F(KLVCommandManagerTest, AnsweredWithoutAcknowledgementGivesAPlainEvent) {
    auto answer = send(batteryRequest());
    ASSERT_TRUE(sentFrame());
    peer.write(deviceInfoReply(1));
    ASSERT_TRUE(waitFor(answer));
    EXPECT_EQ(link->state(), KLVCommandManager::Idle);

    Json event = onlyEvent();
    EXPECT_EQ(event["seq_no"], "01");
    EXPECT_EQ(event["module_id"], "01");
    EXPECT_EQ(event["command_id"], "01");
    EXPECT_EQ(event["cmd_length"], 6);
    // The reply's 14-byte frame less its start byte and its three trailing bytes.
    EXPECT_EQ(event["rsp_length"], 10);
    EXPECT_EQ(event["unsolicited"], Json::array());
    EXPECT_EQ(event["error_code"], 0);
    // A count that never rose is missing from the event, not written as 0, whereas error_code is
    // there even on success.
    EXPECT_FALSE(event.contains("ack_recv"));
    EXPECT_FALSE(event.contains("rnd_srv"));
}

TEST_F(KLVCommandManagerTest, UnacknowledgedCommandIsSentThreeTimesThenFailsWith35) {
    auto answer = send(batteryRequest());
    auto first = sentFrame();
    ASSERT_TRUE(first);
    for (int resend = 1; resend <= 2; ++resend) {
        // Stops 10 ms short of the timeout to prove that the resend is not early, then takes the
        // last step.
        advance(kAckTimeout - 0.01);
        EXPECT_TRUE(peer.nothingSent()) << "resend " << resend << " came early";
        advance(0.01);
        auto again = sentFrame();
        ASSERT_TRUE(again);
        EXPECT_EQ(*again, *first) << "a resend keeps its number";
    }
    // The third wait ends the command instead of causing another resend, which is why the event
    // shows three timeouts but two resends.
    advance(kAckTimeout);
    ASSERT_TRUE(answer->done);
    EXPECT_TRUE(answer->error->is(kKLVReaderDomainIdentifier, 35));
    EXPECT_TRUE(peer.nothingSent());
    EXPECT_EQ(link->state(), KLVCommandManager::Idle);

    Json event = onlyEvent();
    EXPECT_EQ(event["resend"], 2);
    EXPECT_EQ(event["send_timeouts"], 3);
    EXPECT_EQ(event["error_code"], 35);
    // Three full waits of 6 x 0.05 + 1.5 = 1.8 s each, so 5.4 s from first send to failure.
    EXPECT_EQ(event["duration_ms"], 5400);

    auto next = send(batteryRequest());
    auto frame = sentFrame();
    ASSERT_TRUE(frame);
    EXPECT_EQ((*frame)[3], 2) << "numbers run on from the failed command";
}

TEST_F(KLVCommandManagerTest, CorruptResponsesGetThreeNacksThenFailWith34) {
    link->setIncreasesSeqCounter(true);
    auto command = KLVCommand::commandWithPayload(batteryRequest());
    command->setSequenceNumber(5);
    auto answer = std::make_shared<Answer>();
    link->sendCommand(command, 5, recordInto(answer));
    auto frame = sentFrame();
    ASSERT_TRUE(frame);
    EXPECT_EQ((*frame)[3], 5);

    // The acknowledgement moves the link on to waiting for the response. Only there is a bad frame
    // answered with a NACK; before it, the link would resend the command instead.
    peer.write(ackFrame(5));
    // The fourth byte, 05, is the number of the command whose response is being asked for again.
    const Bytes nack = bytesFromHex("02 00 04 05 80 01 FF F8 A2 16 03");
    for (int fault = 1; fault <= 3; ++fault) {
        peer.write(corrupted(deviceInfoReply(5)));
        auto sent = sentFrame();
        ASSERT_TRUE(sent) << "fault " << fault;
        EXPECT_EQ(*sent, nack);
    }
    // The three NACKs are used up, so this fault fails the command: error_recv reaches 4 while
    // nack_sent stays at 3.
    peer.write(corrupted(deviceInfoReply(5)));
    ASSERT_TRUE(waitFor(answer));
    EXPECT_TRUE(answer->error->is(kKLVReaderDomainIdentifier, 34));
    settle();
    EXPECT_TRUE(peer.nothingSent());

    Json event = onlyEvent();
    EXPECT_EQ(event["ack_recv"], 1);
    EXPECT_EQ(event["error_recv"], 4);
    EXPECT_EQ(event["nack_sent"], 3);
    EXPECT_EQ(event["error_code"], 34);
}

TEST_F(KLVCommandManagerTest, MissingResponseIsAskedForAgainAfterTheCallersTimeout) {
    auto answer = send(batteryRequest(), 5);
    ASSERT_TRUE(sentFrame());
    peer.write(ackFrame(1));
    // The clock may move only after the acknowledgement has been handled. Until then the 1.8 s
    // acknowledgement timer is running, and advancing by 4.99 s would trigger resends.
    ASSERT_TRUE(
        loop.runUntil([&] { return link->state() == KLVCommandManager::WaitingForResponse; }));
    advance(4.99);
    EXPECT_TRUE(peer.nothingSent());
    advance(0.01);
    auto sent = sentFrame();
    ASSERT_TRUE(sent);
    // At the caller's 5 s the link asks for the response again with a NACK and does not resend the
    // command, which the reader has already acknowledged.
    EXPECT_EQ(*sent, hostNackFrame(1));
    peer.write(deviceInfoReply(1));
    ASSERT_TRUE(waitFor(answer));
    EXPECT_FALSE(answer->error);
    Json event = onlyEvent();
    EXPECT_EQ(event["recv_timeouts"], 1);
    EXPECT_EQ(event["nack_sent"], 1);
}

TEST_F(KLVCommandManagerTest, NackOrBadFrameWhileWaitingForTheAckResendsTheCommand) {
    auto answer = send(batteryRequest());
    auto first = sentFrame();
    ASSERT_TRUE(first);
    peer.write(nackFrame(1));
    auto resent = sentFrame();
    ASSERT_TRUE(resent);
    EXPECT_EQ(*resent, *first);

    Bytes badStx = deviceInfoReply(1);
    // Spoils the start byte, which is 0x02 in a good frame, so the frame is rejected from its
    // first byte.
    badStx[0] = 0x7E;
    peer.write(badStx);
    auto again = sentFrame();
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, *first);

    peer.write(deviceInfoReply(1));
    ASSERT_TRUE(waitFor(answer));
    EXPECT_FALSE(answer->error) << "the buffer holds nothing of the bad frame";
    Json event = onlyEvent();
    EXPECT_EQ(event["nack_recv"], 1);
    EXPECT_EQ(event["error_recv"], 1);
    // One resend for the NACK and one for the bad frame.
    EXPECT_EQ(event["resend"], 2);
}

TEST_F(KLVCommandManagerTest, LinkCompletionFrameCompletesWhateverItsNumber) {
    auto answer = send(batteryRequest());
    ASSERT_TRUE(sentFrame());
    // The pending command has number 1, yet this frame with number 0x77 completes it. An ordinary
    // reply with a number that does not match is ignored.
    peer.write(readerFrame(0x77, {0x80, 0x00, 0x12}));
    ASSERT_TRUE(waitFor(answer));
    EXPECT_FALSE(answer->error);
    ASSERT_TRUE(answer->response);
    EXPECT_EQ(answer->response->sequenceNumber(), 0x77);
}

TEST_F(KLVCommandManagerTest, SendWhileBusyFailsWith48AndLeavesThePendingCommand) {
    auto pending = send(batteryRequest());
    ASSERT_TRUE(sentFrame());
    auto second = send(batteryRequest());
    ASSERT_TRUE(waitFor(second));
    EXPECT_TRUE(second->error->is(kKLVReaderDomainIdentifier, 48));
    EXPECT_FALSE(second->response);
    EXPECT_FALSE(pending->done);
    EXPECT_TRUE(peer.nothingSent());

    // Number 1 still belongs to the first command, so its reply must complete it as if the second
    // send had not happened.
    peer.write(deviceInfoReply(1));
    ASSERT_TRUE(waitFor(pending));
    EXPECT_FALSE(pending->error);
    EXPECT_EQ(statistics.events().size(), 1u) << "a refused send records nothing";
}

TEST_F(KLVCommandManagerTest, MissingCommandFailsWith49) {
    std::vector<std::shared_ptr<Answer>> answers;
    answers.push_back(send(nullptr));
    auto fromData = std::make_shared<Answer>();
    // Two bytes are too few to hold the length field and the sequence number, so no command can be
    // built from them. The error is the same as for a null payload.
    link->sendCommandWithData({0x00, 0x01}, 5, [fromData](auto&, auto& error) {
        fromData->done = true;
        fromData->error = error;
    });
    answers.push_back(fromData);
    for (const auto& answer : answers) {
        ASSERT_TRUE(waitFor(answer));
        EXPECT_TRUE(answer->error->is(kKLVReaderDomainIdentifier, 49));
    }
    EXPECT_EQ(link->state(), KLVCommandManager::Idle);
    EXPECT_TRUE(statistics.events().empty());
}

TEST_F(KLVCommandManagerTest, PeerClosingFailsThePendingCommandAndResetsTheLink) {
    auto answer = send(batteryRequest());
    ASSERT_TRUE(sentFrame());
    peer.close();
    ASSERT_TRUE(waitFor(answer));
    EXPECT_TRUE(answer->error->is(kKLVReaderDomainIdentifier, 21));
    // Lets leftover work run, so that a second completion caused by the reset would show up in the
    // call count.
    settle();
    EXPECT_EQ(answer->calls, 1);
    EXPECT_EQ(link->state(), KLVCommandManager::Idle);
    // The next command takes the counter plus one, so a reset link starts again at number 1.
    EXPECT_EQ(link->sequenceCounter(), 0);
    EXPECT_EQ(socket->sockfd(), KLVSocketManager::kClosed);
    EXPECT_FALSE(platform::mainQueue().nextDeadline()) << "no timer outlives the reset";
    EXPECT_EQ(onlyEvent()["error_code"], 21);
}

TEST_F(KLVCommandManagerTest, UnsolicitedMessageExtendsThePendingWaitAndReachesTheCallback) {
    std::vector<uint8_t> heard;
    link->setUnsolicitedMessageCallback([&](uint8_t id) {
        // The bytes arrive through the transport, but the callback has to be run on the main
        // queue.
        EXPECT_TRUE(platform::mainQueue().isCurrent());
        heard.push_back(id);
    });
    auto answer = send(batteryRequest(), 5);
    ASSERT_TRUE(sentFrame());
    peer.write(ackFrame(1));
    ASSERT_TRUE(
        loop.runUntil([&] { return link->state() == KLVCommandManager::WaitingForResponse; }));
    // The message comes 4 s into the 5 s wait and starts it afresh. Nothing may be sent at 8 s
    // after the acknowledgement, and the NACK is due at 9 s; without the restart it would have
    // gone out at 5 s.
    advance(4);
    // This payload ends before the id byte, so there is nothing to hand to the callback or to list
    // in the event.
    peer.write(readerFrame(0, {0x81, 0x01}));
    peer.write(unsolicitedFrame(0x42));
    ASSERT_TRUE(loop.runUntil([&] { return !heard.empty(); }));
    advance(4);
    EXPECT_TRUE(peer.nothingSent()) << "the wait began again at the message";
    advance(1);
    ASSERT_TRUE(sentFrame()) << "a negative acknowledgement";
    EXPECT_EQ(heard, std::vector<uint8_t>{0x42}) << "a 2-byte message is ignored";

    auto unsolicited = onlyEvent()["unsolicited"];
    ASSERT_EQ(unsolicited.size(), 1u);
    EXPECT_EQ(unsolicited[0]["notification_id"], "42");
}

TEST_F(KLVCommandManagerTest, UnsolicitedMessageWhileIdleStartsNoTimerAndSendsNothing) {
    auto answer = send(batteryRequest());
    ASSERT_TRUE(sentFrame());
    peer.write(deviceInfoReply(1));
    ASSERT_TRUE(waitFor(answer));

    std::vector<uint8_t> heard;
    // Set only after the command has finished, so whatever is heard belongs to the idle link.
    link->setUnsolicitedMessageCallback([&](uint8_t id) { heard.push_back(id); });
    peer.write(unsolicitedFrame(0x07));
    ASSERT_TRUE(loop.runUntil([&] { return !heard.empty(); }));
    settle();
    EXPECT_FALSE(platform::mainQueue().nextDeadline());
    advance(60);
    EXPECT_TRUE(peer.nothingSent());
    EXPECT_EQ(heard, std::vector<uint8_t>{0x07});
    EXPECT_EQ(onlyEvent()["error_code"], 0) << "the last event stays as its command left it";
}

TEST_F(KLVCommandManagerTest, ResetAbandonsThePendingCommandWith21) {
    auto answer = send(batteryRequest());
    ASSERT_TRUE(sentFrame());
    link->resetCommandManager();
    // The pending caller is told with the same error as when the peer closes the connection; it is
    // not left waiting.
    ASSERT_TRUE(waitFor(answer));
    EXPECT_TRUE(answer->error->is(kKLVReaderDomainIdentifier, 21));
    EXPECT_EQ(link->state(), KLVCommandManager::Idle);
    EXPECT_EQ(link->sequenceCounter(), 0);
}

TEST_F(KLVCommandManagerTest, ValuesOutsideTheKnownTransportTypesSelectNone) {
    // 6 is the last known type, so 7 is the first value past the range and -1 lies below it.
    for (int64_t type : {7, 100, -1}) {
        link->setTransportType(type);
        EXPECT_EQ(link->transportType(), KLVTransportTypeNone) << type;
        EXPECT_FALSE(link->managerForTransportType());
        // Returning to a served type after each value keeps a none left by one case from passing
        // for the result of the next.
        link->setTransportType(KLVTransportTypeSocket);
        EXPECT_EQ(link->managerForTransportType(), socket);
    }
}

TEST_F(KLVCommandManagerTest, ManchesterLinkWaitsOutACorruptFrameBeforeAnswering) {
    // Lets the socket serve an audio type, so the peer can watch the link apply that type's
    // timing. The weak pointer keeps the registry from extending the socket's life.
    registry.registerTransport(KLVTransportTypeAudioPPCom,
                               [weak = std::weak_ptr(socket)] { return weak.lock(); });
    link->setTransportType(KLVTransportTypeAudioPPCom);
    auto answer = send(batteryRequest());
    ASSERT_TRUE(sentFrame());
    peer.write(ackFrame(1));
    peer.write(corrupted(deviceInfoReply(1)));
    // The pause is measured from the moment the fault is counted, so the clock must stand still
    // until then.
    ASSERT_TRUE(loop.runUntil([&] { return onlyEvent()["error_recv"] == 1; }));
    // A 7-byte payload in a 14-byte frame: (7 - 14 + 12 + 1) hundredths of a second.
    advance(0.0599);
    EXPECT_TRUE(peer.nothingSent());
    // Completes the 0.06 s pause, since 7 - 14 + 12 + 1 = 6 hundredths.
    advance(0.0001);
    auto nack = sentFrame();
    ASSERT_TRUE(nack);
    EXPECT_EQ(*nack, hostNackFrame(1));
    // The end of this pause is counted as a send timeout, although the command itself had been
    // acknowledged.
    EXPECT_EQ(onlyEvent()["send_timeouts"], 1);
}

TEST_F(KLVCommandManagerTest, SwitchingTransportFailsThePendingCommandFirst) {
    auto answer = send(batteryRequest());
    ASSERT_TRUE(sentFrame());
    link->switchTransport(KLVTransportTypeTest, 8);
    // Checked before the loop runs again: the new type and the closed socket must both be in place
    // when switchTransport returns, while the answer may follow later.
    EXPECT_EQ(link->transportType(), KLVTransportTypeTest);
    EXPECT_EQ(socket->sockfd(), KLVSocketManager::kClosed) << "the old transport was reset";
    ASSERT_TRUE(waitFor(answer));
    EXPECT_TRUE(answer->error->is(kKLVReaderDomainIdentifier, 21));
}

TEST_F(KLVCommandManagerTest, FramesArrivingWithAnUnsolicitedMessageAreNotHeldBack) {
    std::vector<uint8_t> heard;
    link->setUnsolicitedMessageCallback([&](uint8_t id) { heard.push_back(id); });
    auto answer = send(batteryRequest());
    ASSERT_TRUE(sentFrame());
    // Both frames go out in a single write. After handling the message the link must go on with
    // the bytes left in its buffer, as no further data will arrive to prompt it.
    Bytes together = unsolicitedFrame(0x05);
    Bytes reply = deviceInfoReply(1);
    together.insert(together.end(), reply.begin(), reply.end());
    peer.write(together);
    ASSERT_TRUE(waitFor(answer));
    EXPECT_FALSE(answer->error);
    EXPECT_EQ(heard, std::vector<uint8_t>{0x05});
}

TEST_F(KLVCommandManagerTest, PeerClosingWhileIdleStillResetsTheLink) {
    auto answer = send(batteryRequest());
    ASSERT_TRUE(sentFrame());
    peer.write(deviceInfoReply(1));
    ASSERT_TRUE(waitFor(answer));
    EXPECT_EQ(link->sequenceCounter(), 1);
    peer.close();
    // No command is pending that could report the close, so the test watches the socket itself.
    ASSERT_TRUE(loop.runUntil([&] { return socket->sockfd() == KLVSocketManager::kClosed; }));
    settle();
    EXPECT_EQ(link->sequenceCounter(), 0);
    // The reset must not complete the finished command a second time.
    EXPECT_EQ(answer->calls, 1);
}

TEST_F(KLVCommandManagerTest, LateAnswerToAResentCommandIsIgnored) {
    auto first = send(batteryRequest());
    ASSERT_TRUE(sentFrame());
    // The resend puts command 1 on the wire twice, so the reader may well answer it twice.
    advance(kAckTimeout);
    ASSERT_TRUE(sentFrame()) << "the resend";
    peer.write(deviceInfoReply(1));
    ASSERT_TRUE(waitFor(first));

    auto second = send(batteryRequest());
    ASSERT_TRUE(sentFrame());
    // The second answer to command 1 arrives while command 2 is pending. Its old number must
    // neither complete command 2 nor count as a fault.
    peer.write(deviceInfoReply(1));
    peer.write(deviceInfoReply(2));
    ASSERT_TRUE(waitFor(second));
    EXPECT_FALSE(second->error);
    EXPECT_EQ(second->response->sequenceNumber(), 2);
    settle();
    EXPECT_TRUE(peer.nothingSent()) << "no resend or NACK for the late answer";
    // The current event is that of command 2, so these zeros show that the late answer left no
    // trace in its figures.
    auto event = statistics.currentEvent()->figures();
    EXPECT_EQ(event.errorRecv, 0u);
    EXPECT_EQ(event.resend, 0u);
}

TEST_F(KLVCommandManagerTest, ProtectedCommandKeepsItsBytesAndLendsTheCounterItsNumber) {
    // The third byte, 0x33, is the sequence number, and the fourth, 0x5A, is what the event later
    // reports as rnd_srv.
    const Bytes body = bytesFromHex("80 02 33 5A DE AD 01 02 03 04");
    auto answer = std::make_shared<Answer>();
    link->sendCommandWithData(body, 5, recordInto(answer));
    auto frame = sentFrame();
    ASSERT_TRUE(frame);
    // Without the start byte and the three trailing bytes, the frame must equal the given bytes
    // exactly: the link adds framing but does not renumber the command.
    EXPECT_EQ(Bytes(frame->begin() + 1, frame->end() - 3), body);
    peer.write(ackFrame(0x33));
    peer.write(readerFrame(0x33, {0x01, 0x11, 0x00, 0x00}));
    ASSERT_TRUE(waitFor(answer));
    EXPECT_FALSE(answer->error);
    EXPECT_EQ(onlyEvent()["rnd_srv"], "5A");

    send(batteryRequest());
    auto next = sentFrame();
    ASSERT_TRUE(next);
    // The counter took over 0x33 from the protected command, so the next ordinary command gets
    // 0x34.
    EXPECT_EQ((*next)[3], 0x34);
}
