/*
 * Drives the driver's card and protected-mode calls against a simulated reader and checks both
 * ends: what the caller receives and which commands the reader recorded. A test powers the reader
 * on, shapes its contents or knobs, makes the call through answerOf() or run(), then compares the
 * answer with what the reader was set to give. The record of commands grows with each one sent, so
 * a check that expects exactly one command needs it cleared after earlier calls.
 */
#include "payment/AudioReaderSDK/ASCStatus.h"
#include "tools/audio-reader-sim/tests/PoweredReaderFixture.h"

#include <gmock/gmock.h>

namespace ascsim {
namespace {

using platform::Bytes;
using platform::bytesFromHex;

// The type expected of the card commands here. The sub-command tells the channel: kEncrypted when
// the top bit of a message's first byte is set, kPlain when it is clear.
constexpr uint8_t kCardType = 2;
constexpr uint8_t kEncrypted = 0x20;
constexpr uint8_t kPlain = 0x21;

// Turns the driver's completion-style calls into plain return values, so that a test can start a
// call and check its outcome in sequence.
struct EmvWithSimulatedReader : PoweredReaderFixture {
    // A completion's status and value, once it ran.
    template <typename T> struct Answer {
        // Stays empty until the completion runs, which lets answerOf() use it as the sign that the
        // call is done.
        std::optional<int64_t> status;
        T value{};
    };

    // The completion holds a reference to the answer, so the answer must outlive the call it is
    // passed to.
    template <typename T> auto into(Answer<T>& answer) {
        return [&answer](int64_t status, T value) {
            answer.status = status;
            answer.value = std::move(value);
        };
    }

    // T cannot be deduced from the call, so callers name it. The first lambda starts the call and
    // the second tells complete() whether its completion has run; returning before that would
    // leave the completion writing into a dead local.
    template <typename T, typename Call> Answer<T> answerOf(Call call) {
        Answer<T> answer;
        complete([&] { call(into(answer)); }, [&] { return answer.status.has_value(); });
        return answer;
    }

    Answer<std::optional<Bytes>> process(const std::optional<Bytes>& message) {
        return answerOf<std::optional<Bytes>>(
            [&](auto completion) { driver->processMessage(message, completion); });
    }

    // Reads the whole contents, changes the EMV part and writes everything back, so the serial
    // number, key version and other contents stay as they were.
    void setEmv(const std::function<void(EmvContents&)>& change) {
        AudioReaderContents contents = jack.reader().contents();
        change(contents.emv);
        jack.reader().setContents(contents);
    }

    // Keeps a copy of the record in a member so that the returned reference outlives this call;
    // the next call replaces the copy and ends the reference.
    const ReceivedCommand& onlyCommand() {
        commands_ = jack.reader().commands();
        EXPECT_EQ(commands_.size(), 1u);
        return commands_.back();
    }

private:
    std::vector<ReceivedCommand> commands_;
};

// The caller writes the header out by hand, so the expected length does not come from the same
// arithmetic as the driver's.
Bytes framed(const char* headerHex, const Bytes& payload) {
    Bytes message = bytesFromHex(headerHex);
    message.insert(message.end(), payload.begin(), payload.end());
    return message;
}

// The flag picks the sub-command and comes back on the reply; bit 6 is neither checked nor
// passed on; the reply's header counts its own length.
TEST_F(EmvWithSimulatedReader, MessagesGoOutOnTheirChannelAndRepliesComeBackFramed) {
    powerOn();
    // 300 bytes do not fit a one-byte length: 300 is 0x012C, so the header carries 01 and 2C, and
    // the encrypted flag turns that into 81 2C. The content counts up and wraps after FF, so
    // shifted bytes would show.
    Bytes long300(300);
    for (size_t i = 0; i < long300.size(); ++i) {
        long300[i] = static_cast<uint8_t>(i);
    }
    struct Case {
        const char* message;
        uint8_t subCommand;
        const char* sent;
        Bytes reply;
        Bytes expected;
    };
    // 40 has only bit 6 set, so its three bytes go out on the plain channel and the reply starts
    // with 00. C0 has both bits set: it goes out encrypted, and the empty reply still gets a
    // header, 80 00.
    const Case cases[] = {
        {"00 00", kPlain, "", bytesFromHex("AA BB"), bytesFromHex("00 02 AA BB")},
        {"40 03 01 02 03", kPlain, "01 02 03", bytesFromHex("CC"), bytesFromHex("00 01 CC")},
        {"80 03 01 02 03", kEncrypted, "01 02 03", long300, framed("81 2C", long300)},
        {"C0 00", kEncrypted, "", {}, bytesFromHex("80 00")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        // Without this, the second case would find two commands and onlyCommand() would fail.
        jack.reader().clearRecord();
        setEmv([&](EmvContents& emv) { emv.relayReply = c.reply; });
        auto answer = process(bytesFromHex(c.message));
        EXPECT_EQ(answer.status, 100);
        EXPECT_EQ(answer.value, c.expected);
        const auto& sent = onlyCommand();
        EXPECT_EQ(sent.type, kCardType);
        EXPECT_EQ(sent.subCommand, c.subCommand);
        EXPECT_EQ(sent.data, bytesFromHex(c.sent));
    }
}

TEST_F(EmvWithSimulatedReader, AMalformedMessageIsRefusedAtOnceOnTheCallingThread) {
    powerOn();
    // In order: no message, a header of one byte, a length of 1 with nothing after it, a length of
    // 2 with three bytes, and an encrypted length of 3 with two. Too many bytes are refused just
    // like too few.
    const std::optional<Bytes> malformed[] = {
        std::nullopt,
        bytesFromHex("00"),
        bytesFromHex("00 01"),
        bytesFromHex("00 02 AA BB CC"),
        bytesFromHex("80 03 01 02"),
    };
    for (const auto& message : malformed) {
        SCOPED_TRACE(message ? platform::hexString(*message) : "none");
        std::optional<int64_t> status;
        // Starts as an empty but present value, so finding none afterwards proves that the
        // completion set it.
        std::optional<Bytes> reply = Bytes{};
        // Called directly instead of through complete(), so the checks that follow pass only if
        // the completion has run before processMessage() returns.
        driver->processMessage(message, [&](int64_t s, std::optional<Bytes> r) {
            status = s;
            reply = std::move(r);
        });
        EXPECT_EQ(status, payment::ASCStatus_STATUS_INVALID_FORMAT);
        EXPECT_EQ(reply, std::nullopt);
    }
    // A command that does go out flushes the question: had a refused message been queued ahead of
    // it, the reader would have recorded more than one.
    ASSERT_TRUE(run([this] { return driver->getKeyVersion(); }).ok());
    EXPECT_EQ(jack.reader().commands().size(), 1u) << "only the later command went out";
}

// A failed command answers the reader's own status and no reply; the records of the core come
// back at their empty values.
TEST_F(EmvWithSimulatedReader, AFailedCommandGivesItsStatusAndEmptyResults) {
    powerOn();
    jack.reader().setKnobs({.statusCommands = kAlways, .status = 14});
    // The message is well formed, one byte announced and one present, so the failure comes from
    // the reader and not from the format check.
    auto message = process(bytesFromHex("80 01 AA"));
    EXPECT_EQ(message.status, 14);
    EXPECT_EQ(message.value, std::nullopt);

    auto reset = answerOf<payment::CardResetResponse>(
        [&](auto completion) { driver->performCardReset(completion); });
    EXPECT_EQ(reset.status, 14);
    EXPECT_EQ(reset.value.status(), 0);
    EXPECT_EQ(reset.value.atr(), std::nullopt);

    auto record = answerOf<payment::MessageResponse>(
        [&](auto completion) { driver->transmitMessageCID(5, completion); });
    EXPECT_EQ(record.status, 14);
    EXPECT_EQ(record.value.cid(), 0);
    EXPECT_EQ(record.value.data(), std::nullopt);
}

// Each operation sends its CID message on the plain channel and reads the core's reply into its
// record: the resets power the card in the slot, the power-off ends that.
TEST_F(EmvWithSimulatedReader, TheCoreCidOperationsSendTheirMessagesAndReadTheReplies) {
    powerOn();
    // Taken before the calls, as the source of the expected configuration, ATR and checksum.
    const EmvContents emv = jack.reader().contents().emv;

    auto configuration = answerOf<std::optional<Bytes>>(
        [&](auto completion) { driver->getConfigurationParameters(completion); });
    EXPECT_EQ(configuration.status, 100);
    EXPECT_EQ(configuration.value, emv.configuration);

    // Must come before the resets: the card is in the slot but has no power yet.
    auto status = answerOf<payment::CardStatusResponse>(
        [&](auto completion) { driver->getCardStatus(completion); });
    EXPECT_EQ(status.status, 100);
    EXPECT_TRUE(status.value.cardAvailable());
    EXPECT_FALSE(status.value.cardPowered());

    for (int cid : {6, 7}) {
        SCOPED_TRACE(cid);
        auto reset = answerOf<payment::CardResetResponse>([&](auto completion) {
            cid == 6 ? driver->performCardEMVReset(completion)
                     : driver->performCardReset(completion);
        });
        EXPECT_EQ(reset.status, 100);
        EXPECT_TRUE(reset.value.cardPowered());
        EXPECT_EQ(reset.value.atr(), emv.atr);
    }

    auto off = answerOf<payment::CardStatusResponse>(
        [&](auto completion) { driver->performCardPowerOff(completion); });
    EXPECT_EQ(off.status, 100);
    EXPECT_EQ(off.value.status(), 0x0100);

    // The timeout goes out in thousandths: 2.5 becomes 2500, which is 0x09C4, sent as the four
    // bytes 00 00 09 C4.
    auto wait = answerOf<payment::CardResetResponse>(
        [&](auto completion) { driver->waitForCardAndEMVResetTimeout(2.5f, completion); });
    EXPECT_EQ(wait.status, 100);
    EXPECT_EQ(wait.value.atr(), emv.atr);

    // The text travels with a closing zero byte, so "abc" is sent as four bytes, 61 62 63 00.
    auto checksum = answerOf<payment::EMVChecksumResponse>(
        [&](auto completion) { driver->getEMVChecksum("abc", completion); });
    EXPECT_EQ(checksum.status, 100);
    EXPECT_EQ(checksum.value.result(), 0);
    EXPECT_EQ(checksum.value.checksum(), emv.checksum);

    // Each message is a CID, a zero byte, a two-byte length with the high byte first, and then the
    // data. The order follows the calls above, since the record is not cleared between them.
    const char* sent[] = {"03 00 00 00",
                          "05 00 00 00",
                          "06 00 00 00",
                          "07 00 00 00",
                          "08 00 00 00",
                          "09 00 00 04 00 00 09 C4",
                          "0A 00 00 04 61 62 63 00"};
    const auto commands = jack.reader().commands();
    // Stops the test on a wrong count, because the loop indexes both lists with the same i.
    ASSERT_EQ(commands.size(), std::size(sent));
    for (size_t i = 0; i < commands.size(); ++i) {
        SCOPED_TRACE(sent[i]);
        EXPECT_EQ(commands[i].type, kCardType);
        EXPECT_EQ(commands[i].subCommand, kPlain);
        EXPECT_EQ(commands[i].data, bytesFromHex(sent[i]));
    }
}

// A reply that does not fit the record's layout is refused as a communication error with the
// empty record; no bytes at all are the empty record itself.
TEST_F(EmvWithSimulatedReader, PlainRepliesAreReadIntoTheMessageRecord) {
    powerOn();
    struct Case {
        const char* reply;
        int64_t status;
        int cid;
        int reserved;
        std::optional<Bytes> data;
    };
    // The third reply has three bytes, one short of the four-byte header; the fourth announces
    // three data bytes and brings one. In the first, 05 is the CID, 01 the reserved byte and 00 02
    // the length.
    const Case cases[] = {
        {"05 01 00 02 AA BB", 100, 5, 1, bytesFromHex("AA BB")},
        {"", 100, 0, 0, std::nullopt},
        {"05 00 00", payment::ASCStatus_STATUS_COMMUNICATION_ERROR, 0, 0, std::nullopt},
        {"05 00 00 03 AA", payment::ASCStatus_STATUS_COMMUNICATION_ERROR, 0, 0, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        jack.reader().clearRecord();
        setEmv([&](EmvContents& emv) { emv.relayReply = bytesFromHex(c.reply); });
        auto answer = answerOf<payment::MessageResponse>(
            [&](auto completion) { driver->transmitMessage(bytesFromHex("77 66"), completion); });
        EXPECT_EQ(answer.status, c.status);
        EXPECT_EQ(answer.value.cid(), c.cid);
        EXPECT_EQ(answer.value.reserved(), c.reserved);
        EXPECT_EQ(answer.value.data(), c.data);
        // The caller's bytes go out as given, with no header added, and they go out even in the
        // cases where the reply is then refused.
        EXPECT_EQ(onlyCommand().data, bytesFromHex("77 66"));
    }

    // The relay reply left by the last case does not fit the layout, so this part relies on the
    // simulated reader answering a CID 5 message without it.
    jack.reader().clearRecord();
    auto withData = answerOf<payment::MessageResponse>(
        [&](auto completion) { driver->transmitMessageCID(5, bytesFromHex("01 02"), completion); });
    EXPECT_EQ(withData.status, 100);
    EXPECT_EQ(withData.value.cid(), 5);
    EXPECT_EQ(onlyCommand().data, bytesFromHex("05 00 00 02 01 02"));
}

TEST_F(EmvWithSimulatedReader, TheEncryptedChannelPassesTheReplyThroughUnchanged) {
    powerOn();
    // Three bytes are too few for a message record, so this reply would be refused if the
    // encrypted channel tried to read one from it.
    setEmv([&](EmvContents& emv) { emv.relayReply = bytesFromHex("01 02 03"); });
    auto answer = answerOf<std::optional<Bytes>>([&](auto completion) {
        driver->transmitEncryptedMessage(bytesFromHex("F0 F1"), completion);
    });
    EXPECT_EQ(answer.status, 100);
    EXPECT_EQ(answer.value, bytesFromHex("01 02 03"));
    // Checked before the raw call below, which would add a second command to the record.
    EXPECT_EQ(onlyCommand().subCommand, kEncrypted);

    auto raw = run([&] { return driver->transmitMessageRaw(bytesFromHex("00"), false); });
    ASSERT_TRUE(raw.ok());
    EXPECT_EQ(*raw, bytesFromHex("01 02 03"));
}

// Two zero bytes, the serial zero-padded to 16 bytes, the key-version reply padded to 8, the
// RSA block: 282 bytes, kept for the next time the reader cannot give one.
Bytes expectedRecord(const std::string& serial, const Bytes& version, const Bytes& rsaReply) {
    // The serial starts at 2 and the key version at 18, and the zero fill supplies their padding.
    // The serial may have at most 16 bytes and the version at most 8, or the copies would run past
    // their fields.
    Bytes record(2 + 16 + 8, 0x00);
    std::copy(serial.begin(), serial.end(), record.begin() + 2);
    std::copy(version.begin(), version.end(), record.begin() + 18);
    // The first two bytes of the RSA reply are left out; the other 256 follow the 26 bytes above
    // and make 282.
    record.insert(record.end(), rsaReply.begin() + 2, rsaReply.end());
    return record;
}

TEST_F(EmvWithSimulatedReader, ProtectedModeBuildsTheRecordAndFallsBackToTheKeptOne) {
    powerOn();
    // A silent reader before any successful entry: there is no record to fall back to, so only the
    // timeout comes back.
    jack.reader().setKnobs({.silentCommands = kAlways});
    auto nothingKept = answerOf<std::optional<Bytes>>(
        [&](auto completion) { driver->enterProtectedMode(completion); });
    EXPECT_EQ(nothingKept.status, payment::ASCStatus_STATUS_TIMEOUT);
    EXPECT_EQ(nothingKept.value, std::nullopt);

    jack.reader().setKnobs({});
    jack.reader().clearRecord();
    const AudioReaderContents contents = jack.reader().contents();
    auto fresh = answerOf<std::optional<Bytes>>(
        [&](auto completion) { driver->enterProtectedMode(completion); });
    EXPECT_EQ(fresh.status, 100);
    const Bytes record = expectedRecord("12345", contents.keyVersion, contents.rsaReply);
    ASSERT_EQ(record.size(), 282u);
    EXPECT_EQ(fresh.value, record);
    EXPECT_EQ(driver->keyStore().protectedModeRecord(), record);
    std::vector<int> sent;
    for (const auto& command : jack.reader().commands()) {
        // Packs type and sub-command into one number, so type 1 with sub-command 0x0A reads
        // 0x010A.
        sent.push_back(command.type << 8 | command.subCommand);
    }
    EXPECT_THAT(sent, testing::ElementsAre(0x0101, 0x0109, 0x010B, 0x010A))
        << "the identification and serial the silent reader did not give first (its battery "
           "is asked once per power-on)";

    // The same silence as at the start, but now a record is kept: the caller gets the failure
    // status and the record together, so a value does not mean success.
    jack.reader().setKnobs({.silentCommands = kAlways});
    auto kept = answerOf<std::optional<Bytes>>(
        [&](auto completion) { driver->enterProtectedMode(completion); });
    EXPECT_EQ(kept.status, payment::ASCStatus_STATUS_TIMEOUT);
    EXPECT_EQ(kept.value, record);
}

// Short fields are zero-padded; a serial or a key-version reply too long for its field is
// refused, the RSA block is not asked for and the kept record comes back.
TEST_F(EmvWithSimulatedReader, ProtectedModeFieldsArePaddedButNeverCut) {
    powerOn();
    // A first successful entry leaves a record in the store for the refused cases to return.
    const Bytes kept =
        run([this] { return driver->emvEnterProtectedMode(); }).record.value_or(Bytes{});
    ASSERT_EQ(kept.size(), 282u);
    struct Case {
        std::string serial;
        const char* version;
        bool fits;
    };
    // The first case fills both fields exactly, 16 and 8 bytes; the last two exceed one field each
    // by a single byte.
    const Case cases[] = {
        {"0123456789ABCDEF", "00 00 00 01 00 00 00 02", true},
        {"SN", "00 00 00 07", true},
        {"0123456789ABCDEFG", "00 00 00 01 00 00 00 02", false},
        {"SN", "00 00 00 01 00 00 00 02 00", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.serial + " / " + c.version);
        AudioReaderContents contents;
        contents.serialNumber = platform::bytesOf(c.serial);
        contents.keyVersion = bytesFromHex(c.version);
        repowerWith(contents);
        jack.reader().clearRecord();
        auto entered = run([this] { return driver->emvEnterProtectedMode(); });
        // The RSA block is the last thing asked for, so the final command tells whether the driver
        // got that far.
        const bool askedForBlock = jack.reader().commands().back().subCommand == 0x0A;
        if (c.fits) {
            EXPECT_FALSE(entered.error);
            EXPECT_EQ(entered.record,
                      expectedRecord(c.serial, contents.keyVersion, contents.rsaReply));
            EXPECT_TRUE(askedForBlock);
            continue;
        }
        ASSERT_TRUE(entered.error);
        EXPECT_EQ(entered.error->code, payment::ASCStatus_STATUS_COMMUNICATION_ERROR);
        // Compared with the store and not with `kept`, since the fitting cases have entered
        // protected mode in between.
        EXPECT_EQ(entered.record, driver->keyStore().protectedModeRecord());
        EXPECT_FALSE(askedForBlock);
    }
}

} // namespace
} // namespace ascsim
