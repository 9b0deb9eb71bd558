/*
 * Covers the card commands of the reader driver against a simulated stream: their completions,
 * their handling of short replies and the card-wait timeout they send. A command does its work on
 * the global queue and posts its completion to the main queue, which the test runs by hand through
 * loop. That gap lets a test slip another command in between. Replies are set with answerAll()
 * before the call that consumes them, and a reader status of 0 reaches callers as 100.
 */
#include "ReaderFixture.h"
#include "payment/AudioReaderSDK/ASCStatus.h"

#include <limits>

namespace payment::test {
namespace {

using platform::Bytes;
using platform::bytesFromHex;

// Adds nothing to the fixture; it only gives these tests a group name of their own.
class EmvTest : public ReaderFixture {};

using StatusSink = std::function<void(int64_t)>;

// Each completion form, reporting only the status its completion got.
const std::pair<const char*, std::function<void(AudioSmartCardReader&, StatusSink)>> forms[] = {
    {"processMessage",
     [](AudioSmartCardReader& r, StatusSink s) {
         r.processMessage(bytesFromHex("00 00"), [s](int64_t st, auto) { s(st); });
     }},
    {"transmitEncryptedMessage",
     [](AudioSmartCardReader& r, StatusSink s) {
         r.transmitEncryptedMessage({0x01}, [s](int64_t st, auto) { s(st); });
     }},
    {"transmitMessage",
     [](AudioSmartCardReader& r, StatusSink s) {
         r.transmitMessage({0x01}, [s](int64_t st, auto) { s(st); });
     }},
    {"transmitMessageCID",
     [](AudioSmartCardReader& r, StatusSink s) {
         r.transmitMessageCID(5, [s](int64_t st, auto) { s(st); });
     }},
    {"getCardStatus",
     [](AudioSmartCardReader& r, StatusSink s) {
         r.getCardStatus([s](int64_t st, auto) { s(st); });
     }},
    {"getEMVChecksum",
     [](AudioSmartCardReader& r, StatusSink s) {
         r.getEMVChecksum("abc", [s](int64_t st, auto) { s(st); });
     }},
    {"enterProtectedMode",
     [](AudioSmartCardReader& r, StatusSink s) {
         r.enterProtectedMode([s](int64_t st, auto) { s(st); });
     }},
};

// The work fails and a later command succeeds before the main queue runs the completion: the
// completion still reports the failure of its own command.
TEST_F(EmvTest, EachCompletionReportsTheStatusOfItsOwnOperation) {
    for (const auto& [name, form] : forms) {
        SCOPED_TRACE(name);
        answerAll(ASCStatus_STATUS_CARD_NOT_PRESENT);
        std::optional<int64_t> status;
        form(*reader, [&](int64_t s) { status = s; });
        // Returns once the work queued before it has run, so the command has already failed while
        // its completion still waits on the main queue. Without it the new answer set next could
        // reach the command under test.
        platform::globalQueue().sync([] {});
        answerAll(0, bytesFromHex("00 00 00 01 00 00 00 02"));
        // This success overwrites the shared last status with 100. A completion that read that
        // status when it ran, instead of carrying its own, would report 100 here.
        ASSERT_TRUE(reader->getKeyVersion().ok());
        ASSERT_EQ(reader->lastCommandStatus(), 100);
        loop.runPending();
        EXPECT_EQ(status, ASCStatus_STATUS_CARD_NOT_PRESENT);
    }
}

// Replies too short for what the record reads are refused as a communication error, never read
// past their end.
TEST_F(EmvTest, RepliesShorterThanTheirLayoutAreRefused) {
    // Three bytes are too few for either version reply, so both calls must fail.
    answerAll(0, bytesFromHex("01 02 03"));
    for (auto version : {reader->kmGetIPEKVersion(), reader->kmGetKEKVersion()}) {
        ASSERT_FALSE(version.ok());
        EXPECT_EQ(version.error().code, ASCStatus_STATUS_COMMUNICATION_ERROR);
    }

    // The header announces one data byte and one is present, so the reply is consistent in itself
    // but too short to hold a checksum.
    answerAll(0, bytesFromHex("0A 00 00 01 07"));
    std::optional<int64_t> status;
    EMVChecksumResponse checksum;
    reader->getEMVChecksum("abc", [&](int64_t s, EMVChecksumResponse r) {
        status = s;
        checksum = r;
    });
    ASSERT_TRUE(loop.runUntil([&] { return status.has_value(); }));
    EXPECT_EQ(status, ASCStatus_STATUS_COMMUNICATION_ERROR);
    EXPECT_FALSE(checksum.checksum());

    // Three data bytes are one fewer than the four in the reply that the card-wait test below
    // accepts.
    answerAll(0, bytesFromHex("05 00 00 03 00 00 01"));
    // Without clearing the earlier status, runUntil() would return at once and the old error would
    // pass for the new one.
    status.reset();
    CardStatusResponse card;
    reader->getCardStatus([&](int64_t s, CardStatusResponse r) {
        status = s;
        card = r;
    });
    ASSERT_TRUE(loop.runUntil([&] { return status.has_value(); }));
    EXPECT_EQ(status, ASCStatus_STATUS_COMMUNICATION_ERROR);
    // The response handed over with an error is a default one, with none of the short reply's
    // bytes in it.
    EXPECT_EQ(card.status(), 0);
}

// Seconds become whole milliseconds; values beyond 32 bits are held at the limit.
TEST_F(EmvTest, TheCardWaitSendsItsTimeoutInMilliseconds) {
    // 2.5 s is 2500 ms, or 0x09C4, sent as four bytes with the highest first. Huge values stop at
    // the ends of the signed 32-bit range, and NaN, which has no integer value, is sent as 0.
    const std::pair<float, const char*> cases[] = {
        {2.5f, "00 00 09 C4"},
        {0.0f, "00 00 00 00"},
        {1e12f, "7F FF FF FF"},
        {-1e12f, "80 00 00 00"},
        {std::numeric_limits<float>::quiet_NaN(), "00 00 00 00"},
    };
    answerAll(0, bytesFromHex("09 00 00 04 00 00 01 00"));
    for (const auto& [seconds, sent] : cases) {
        SCOPED_TRACE(sent);
        // Declared inside the loop so that each case waits for its own completion.
        std::optional<int64_t> status;
        reader->waitForCardAndEMVResetTimeout(seconds, [&](int64_t s, auto) { status = s; });
        ASSERT_TRUE(loop.runUntil([&] { return status.has_value(); }));
        EXPECT_EQ(status, 100);
        EXPECT_EQ(dataOf(stream->writes().back().bytes),
                  bytesFromHex(std::string("09 00 00 04 ") + sent));
    }
}

} // namespace
} // namespace payment::test
