/*
 * Drives the reader's command exchange over a recording stream and a clock the tests move by hand,
 * checking the bytes sent, the resends and the error codes. A command that has to wait runs
 * through inThread, while the test thread waits for its write to appear and then moves the clock
 * or delivers a reply. Where answerAll has set up the answer, the command is called directly.
 * Every attempt stays in stream->writes(), so counts and indexes there run over the whole test.
 */
#include "ReaderFixture.h"
#include "payment/AudioReaderSDK/ASCCrc.h"

namespace payment::test {
namespace {

using platform::Bytes;
using platform::bytesFromHex;

class TransportTest : public ReaderFixture {};

TEST_F(TransportTest, FrameLayoutAndToggleFlipsOnlyAfterAResponse) {
    answerAll(0, {0x42});
    auto first = reader->command(1, 5, {0x01, 0x02}, 0.7, 1.5, false);
    ASSERT_TRUE(first.ok());
    EXPECT_EQ(*first, Bytes{0x42});
    auto frame = stream->writes().at(0).bytes;
    ASSERT_EQ(frame.size(), 10u);
    // The first argument sits in the third byte with the toggle as its 0x80 bit, so 1 becomes
    // 0x81. The second argument follows, then the data length 2 as 00 02, the data, and the CRC
    // over those 8 bytes, high byte first.
    EXPECT_EQ(Bytes(frame.begin(), frame.begin() + 8), bytesFromHex("AC 01 81 05 00 02 01 02"));
    uint16_t crc = PREFIX_crc16ccit(frame.data(), 8, 0);
    EXPECT_EQ(frame[8], crc >> 8);
    EXPECT_EQ(frame[9], crc & 0xFF);

    answerAll(7);
    auto refused = reader->command(2, 1, {}, 0.7, 1.5, false);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().code, 7);
    EXPECT_EQ(refused.error().description, "ASCStatus_STATUS_CARD_NOT_PRESENT");
    EXPECT_EQ(reader->lastCommandStatus(), 7);
    ASSERT_EQ(stream->writes().size(), 2u);
    // The first answer flipped the toggle, so 2 goes out without the 0x80 bit. A refusal is a
    // response too and flips it back, which is why the next command shows 0x81.
    EXPECT_EQ(stream->writes()[1].bytes[2], 0x02);

    stream->onWrite = nullptr;
    auto silent = inThread([&] { return reader->command(1, 1, {}, 0.7, 1.5, false); });
    // Writes 1 and 2 belong to the commands above, so the three attempts of the silent command are
    // writes 3 to 5. No response comes, so the toggle stays set in each.
    for (size_t attempt = 3; attempt <= 5; ++attempt) {
        ASSERT_TRUE(stream->waitForWrites(attempt));
        EXPECT_EQ(stream->writes()[attempt - 1].bytes[2], 0x81) << attempt;
        advanceWhenWaiting(1.5);
    }
    auto timedOut = silent.get();
    ASSERT_FALSE(timedOut.ok());
    EXPECT_EQ(timedOut.error().code, -1);
    EXPECT_EQ(timedOut.error().description, "ASCStatus_STATUS_TIMEOUT");
    EXPECT_EQ(stream->writes().size(), 5u);
}

TEST_F(TransportTest, ACorruptResponseIsRetriedWithTheSameToggle) {
    int answered = 0;
    stream->onWrite = [&](const Bytes&) {
        Bytes frame = buildResponseFrame(0, {0x01});
        // Only the first answer is damaged; the resend gets an intact one.
        if (answered++ == 0) {
            frame.back() ^= 0xFF;
        }
        return std::optional(frame);
    };
    auto result = inThread([&] { return reader->command(1, 1, {}, 0.7, 1.5, false); });
    ASSERT_TRUE(stream->waitForWrites(1));
    advanceWhenWaiting(1.5);
    ASSERT_TRUE(result.get().ok());
    auto writes = stream->writes();
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0].bytes, writes[1].bytes);
}

TEST_F(TransportTest, SynsKeepTheWaitAliveUntilTheOverallTimeout) {
    auto result = inThread([&] { return reader->command(2, 1, {}, 5.0, 1.5, false); });
    ASSERT_TRUE(stream->waitForWrites(1));
    // A SYN each second keeps every gap below 1.5 s, and 4 s in total is still below the limit of
    // 5.0 s, so nothing is resent yet.
    for (int second = 1; second <= 4; ++second) {
        advanceWhenWaiting(1.0);
        stream->deliver(bytesFromHex("AC 11"));
        EXPECT_EQ(stream->writes().size(), 1u) << second;
    }
    // The answer must be in place before the fifth second, since reaching 5.0 s triggers the
    // resend that it completes.
    stream->onWrite = [](const Bytes&) {
        return std::optional(buildResponseFrame(0, {}));
    };
    advanceWhenWaiting(1.0);
    EXPECT_TRUE(result.get().ok());
    EXPECT_EQ(stream->writes().size(), 2u);
}

TEST_F(TransportTest, PowerOffDoesNotWaitForAnAnswer) {
    clock->setSleepsAdvance(true);
    EXPECT_TRUE(reader->command(1, 3, {}, 0.7, 1.5, false).ok());
    EXPECT_EQ(reader->lastCommandStatus(), 100);
    EXPECT_EQ(stream->writes().size(), 1u);
}

TEST_F(TransportTest, RefusalsBeforeAnythingIsSent) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        Bytes data;
        bool forced;
        int code;
        const char* text;
    };
    const Case cases[] = {
        {"no headset",
         [&] { stream->setStreamStatus(6); },
         {},
         false,
         -2,
         "ASCStatus_NO_DEVICE_PLUGGED_IN"},
        {"stream not writable",
         [&] { stream->failWrites = true; },
         {},
         false,
         -5,
         "ASCStatus_STATUS_AUDIO_ERROR"},
        {"update running",
         [&] { reader->setUpdateInProgress(true); },
         {},
         false,
         -4,
         "ASCStatus_STATUS_BUSY"},
        {"data over the frame", [] {}, Bytes(505, 1), true, -9, "Invalid argument: data"},
    };
    for (const auto& c : cases) {
        c.arrange();
        auto result = reader->command(1, 1, c.data, 0.7, 1.5, c.forced);
        ASSERT_FALSE(result.ok()) << c.name;
        EXPECT_EQ(result.error().code, c.code) << c.name;
        EXPECT_EQ(result.error().description, c.text) << c.name;
        EXPECT_EQ(reader->lastCommandStatus(), c.code) << c.name;
        EXPECT_TRUE(stream->writes().empty()) << c.name;
        // The cases share one reader and stream, so each arrangement is undone before the next, or
        // an earlier refusal would hide a later one.
        stream->setStreamStatus(2);
        stream->failWrites = false;
        reader->setUpdateInProgress(false);
    }
    answerAll(0);
    // With the forced flag a command passes during an update, the state that gave -4 above.
    reader->setUpdateInProgress(true);
    EXPECT_TRUE(reader->command(1, 5, {}, 10, 1.5, true).ok());
}

TEST_F(TransportTest, ALockNotObtainedInTenSecondsIsBusy) {
    auto holder = inThread([&] { return reader->command(2, 1, {}, 30.0, 30.0, false); });
    ASSERT_TRUE(stream->waitForWrites(1));
    // The holder has to be waiting for its answer before the second command starts, otherwise the
    // second could take the lock first.
    ASSERT_TRUE(clock->waitForWaiters(1, std::chrono::seconds(10)));
    auto waiter = inThread([&] { return reader->command(1, 1, {}, 0.7, 1.5, false); });
    ASSERT_TRUE(clock->waitForWaiters(2, std::chrono::seconds(10)));
    // Ten seconds end the wait for the lock but not the holder's 30 s, so the holder can still be
    // answered.
    clock->set(clock->now() + platform::seconds(10.0));
    auto busy = waiter.get();
    ASSERT_FALSE(busy.ok());
    EXPECT_EQ(busy.error().code, -4);
    stream->deliver(buildResponseFrame(0, {}));
    EXPECT_TRUE(holder.get().ok());
    EXPECT_EQ(stream->writes().size(), 1u);
}

} // namespace
} // namespace payment::test
