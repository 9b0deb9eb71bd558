/*
 * Tests the driver's waitForCard and its read of the encrypted card data against the simulated
 * reader. A test sets the driver's card settings, queues presented cards or a refusal in the
 * reader's contents, runs the call, then checks the result and often the exact command bytes the
 * reader received. The slow-swipe and cancel tests start the wait in the background and send the
 * reader's frames by hand. The expected bytes rest on the settings SetUp makes, unless a test
 * changes them.
 */
#include "payment/AudioReaderSDK/ASCFrame.h"
#include "payment/AudioReaderSDK/ASCMagneticCardSettings.h"
#include "payment/AudioReaderSDK/ASCStatus.h"
#include "tools/audio-reader-sim/SimulatedIso14443ACard.h"
#include "tools/audio-reader-sim/tests/DriverFixture.h"

#include <gmock/gmock.h>

#include <cmath>
#include <limits>

namespace ascsim {
namespace {

using platform::Bytes;
using platform::bytesFromHex;

// A swipe's card data in the financial read's layout: a first byte, the reader's serial number
// (13 bytes), one byte, the RSA key version, then the encrypted record.
Bytes swipedCardData() {
    // Gives 22 bytes: 1, then 13 of serial number, 3 for the single byte and the key version, and
    // 5 of record. The text is 14 characters long, so taking 13 stays inside it.
    Bytes data = bytesFromHex("01");
    const Bytes serial = platform::bytesOf("  RDR-0042    ");
    data.insert(data.end(), serial.begin(), serial.begin() + 13);
    data.insert(data.end(), {0x00, 0x00, 0x01});
    data.insert(data.end(), {0xE1, 0xE2, 0xE3, 0xE4, 0xE5});
    return data;
}

struct CardWaitWithSimulatedReader : DriverFixture {
    // The financial card data is taken through a static call with no driver involved, so it may
    // outlast a test; left in place, it could answer msGetEncryptedCardData without a command. The
    // record is cleared last, which keeps power-on's commands out of the counts.
    void SetUp() override {
        driver->setMagneticCardModeEncryption(2, 1, 1, 1);
        driver->setMagneticCardMaskModeShowExpiration(false, 4, 4);
        driver->setRFSupportedCards(0);
        (void)payment::ASCMagneticCardSettings::takeFinancialCardData();
        loop.advance(std::chrono::seconds(2));
        ASSERT_TRUE(run([this] { return driver->powerOn(); }).ok());
        jack.reader().clearRecord();
    }

    // Replaces the queue rather than adding to it, so cards left unused are gone. The contents are
    // copied out, changed and set back whole.
    void present(std::vector<PresentedCard> cards) {
        auto contents = jack.reader().contents();
        contents.cardWait.cards.assign(cards.begin(), cards.end());
        jack.reader().setContents(contents);
    }

    void changeWait(const std::function<void(CardWaitContents&)>& change) {
        auto contents = jack.reader().contents();
        change(contents.cardWait);
        jack.reader().setContents(contents);
    }

    // The commands of one type and sub-command the reader received, as hexadecimal data.
    std::vector<std::string> received(uint8_t type, uint8_t subCommand) {
        std::vector<std::string> data;
        for (const auto& command : jack.reader().commands()) {
            if (command.type == type && command.subCommand == subCommand) {
                data.push_back(platform::hexString(command.data));
            }
        }
        return data;
    }

    std::vector<std::string> cardReads() { return received(2, 0x10); }

    platform::Result<payment::ASCCardInfo> wait(double timeout) {
        return run([this, timeout] { return driver->waitForCard(timeout); });
    }
};

// Room for a driver thread woken late on a busy machine (see DriverFixture).
constexpr double lateWakeMs = 5000;

void expectError(const platform::Error& error, long code, const std::string& text) {
    EXPECT_EQ(error.code, code);
    EXPECT_EQ(error.description, text);
}

TEST_F(CardWaitWithSimulatedReader, SettingsShapeTheCardReadCommand) {
    struct Case {
        const char* name;
        std::array<int, 4> modes;
        double timeout;
        const char* command;
    };
    // Bytes 2 and 3 hold the milliseconds, high byte first: 20 s is 20000, 0x4E20, and 70 s is
    // 70000, 0x11170, of which 0x1170 is left. The next byte is the encryption mode, with 0x80
    // added for mode 5. The tracks byte is 0xA0 with a bit for each track whose setting is not 0,
    // so 2, 0, 1 gives 0xA5.
    const Case cases[] = {
        {"defaults", {2, 1, 1, 1}, 20.0, "00 00 4E 20 02 A7 01"},
        {"with the RSA block", {5, 1, 1, 1}, 20.0, "00 00 4E 20 85 A7 01"},
        {"no tracks", {2, 0, 0, 0}, 20.0, "00 00 4E 20 02 A0 01"},
        {"tracks 1 and 3", {0, 2, 0, 1}, 20.0, "00 00 4E 20 00 A5 01"},
        {"low 16 bits of the milliseconds", {2, 1, 1, 1}, 70.0, "00 00 11 70 02 A7 01"},
        {"milliseconds truncated", {3, 1, 1, 1}, 2.0009, "00 00 07 D0 03 A7 01"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        jack.reader().clearRecord();
        driver->setMagneticCardModeEncryption(c.modes[0], c.modes[1], c.modes[2], c.modes[3]);
        // Bits 0, 1 and 2 stand for tracks 1, 2 and 3. 0x07 has all three, so the swipe satisfies
        // each case's settings and one read is enough.
        present({PresentedCard::swipe(0x07, swipedCardData())});
        auto card = wait(c.timeout);
        ASSERT_TRUE(card.ok()) << card.error().description;
        EXPECT_THAT(cardReads(), testing::ElementsAre(c.command));
        EXPECT_TRUE(received(2, 9).empty()) << "default masking is not sent to the head";
    }
}

TEST_F(CardWaitWithSimulatedReader, EachKindOfCardGivesItsRecord) {
    present({PresentedCard::swipe(0x05, swipedCardData())});
    auto swipe = wait(20);
    ASSERT_TRUE(swipe.ok());
    EXPECT_EQ(swipe->cardType(), payment::ASCCardInfo::MagneticStripe);
    EXPECT_TRUE(swipe->track1Read());
    EXPECT_FALSE(swipe->track2Read());
    EXPECT_TRUE(swipe->track3Read());
    EXPECT_FALSE(swipe->atr().has_value());

    const Bytes atr = bytesFromHex("3B 6E 00 00 80 31 80 66 B0 84 12 01 6E 01 83 00 90 00");
    present({PresentedCard::chip(atr)});
    auto chip = wait(20);
    ASSERT_TRUE(chip.ok());
    EXPECT_EQ(chip->cardType(), payment::ASCCardInfo::SmartCard);
    EXPECT_EQ(chip->atr(), atr);
    EXPECT_FALSE(chip->track1Read() || chip->track2Read() || chip->track3Read());
}

// The record holds its own copy of the contactless card: the driver's last card, which the next
// detection replaces, is not what the caller keeps.
TEST_F(CardWaitWithSimulatedReader, AContactlessCardIsReportedInARecordOfItsOwn) {
    driver->setRFSupportedCards(0x01);
    SimulatedIso14443ACard::Setup setup;
    auto first = std::make_shared<SimulatedIso14443ACard>(setup);
    // The first entry is contactless data without a card in it, which must cost one read and no
    // more; the second carries the card the wait returns.
    present({PresentedCard::contactless(Bytes{}), PresentedCard::contactless(first)});
    auto card = wait(20);
    ASSERT_TRUE(card.ok()) << card.error().description;
    EXPECT_EQ(cardReads().size(), 2u) << "controller data without a card is ignored";
    EXPECT_EQ(card->cardType(), payment::ASCCardInfo::Contactless);
    ASSERT_TRUE(card->rfCardInfo().has_value());
    EXPECT_EQ(card->rfCardInfo()->UID(), setup.uid);
    EXPECT_EQ(card->rfCardInfo()->ATQA(), 0x0004);
    EXPECT_EQ(card->rfCardInfo()->SAK(), 0x08);

    // The first card has to leave the field, or the next detection could find it in place of the
    // new one.
    jack.reader().contents().contactless.controller->cardLeaves(first);
    setup.uid = bytesFromHex("04 99 88 77 66 55 44");
    present({PresentedCard::contactless(std::make_shared<SimulatedIso14443ACard>(setup))});
    auto next = wait(20);
    ASSERT_TRUE(next.ok()) << next.error().description;
    ASSERT_TRUE(next->rfCardInfo().has_value());
    EXPECT_EQ(next->rfCardInfo()->UID(), setup.uid);
    // Checked after the second detection: a record that shared the driver's last card would show
    // the second UID here.
    EXPECT_EQ(card->rfCardInfo()->UID(), bytesFromHex("04 11 22 33"));
}

TEST_F(CardWaitWithSimulatedReader, ASwipeMissingARequiredTrackIsIgnoredWithinTheTimeLeft) {
    // The 2 makes track 2 required: 0x01 lacks its bit and is passed over, 0x03 has it.
    driver->setMagneticCardModeEncryption(2, 1, 2, 1);
    present({PresentedCard::swipe(0x01, swipedCardData()),
             PresentedCard::swipe(0x03, swipedCardData())});
    auto card = wait(20);
    ASSERT_TRUE(card.ok());
    EXPECT_TRUE(card->track2Read());
    const auto reads = cardReads();
    ASSERT_EQ(reads.size(), 2u);
    const auto first = bytesFromHex(reads[0]);
    const auto second = bytesFromHex(reads[1]);
    // Bytes 2 and 3 together, high byte first: 0x4E and 0x20 give 20000. The lower bound for the
    // second read, 14000, leaves 6 s for the exchange and a late thread.
    const int firstMs = first[2] << 8 | first[3];
    const int secondMs = second[2] << 8 | second[3];
    EXPECT_EQ(firstMs, 20000);
    EXPECT_LT(secondMs, firstMs) << "the second wait has only the time left";
    EXPECT_GT(secondMs, 20000 - 6000);

    present({PresentedCard::swipe(0x01, swipedCardData())});
    // After the unusable swipe the queue is empty, and the reader ends the next read with this
    // status, which must come through as the wait's error.
    changeWait([](auto& w) { w.noCardStatus = payment::ASCStatus_STATUS_MODULE_TIMEOUT; });
    auto none = wait(20);
    ASSERT_FALSE(none.ok());
    expectError(none.error(), payment::ASCStatus_STATUS_MODULE_TIMEOUT,
                "ASCStatus_STATUS_MODULE_TIMEOUT");
}

// A reader without the card wait refuses it as an unknown command; the financial read takes its
// place and its data waits for the next read of the encrypted card data.
TEST_F(CardWaitWithSimulatedReader, AReaderWithoutTheCardWaitIsServedByTheFinancialRead) {
    changeWait([](auto& w) { w.lacksCardWait = true; });
    auto card = wait(20);
    ASSERT_TRUE(card.ok()) << card.error().description;
    EXPECT_EQ(card->cardType(), payment::ASCCardInfo::MagneticStripe);
    EXPECT_TRUE(card->track1Read());
    EXPECT_TRUE(card->track2Read());
    EXPECT_FALSE(card->track3Read());
    // The financial read takes its time-out in seconds, here 0x0014 for 20.
    EXPECT_THAT(received(2, 0x07), testing::ElementsAre("00 14"));

    const Bytes reply = *jack.reader().contents().cards.financialReply;
    const Bytes rsaReply = jack.reader().contents().rsaReply;
    jack.reader().clearRecord();
    auto stored = run([this] { return driver->msGetEncryptedCardData(); });
    ASSERT_TRUE(stored.ok());
    // The layout is the reply's first byte, the RSA reply without its first two bytes, which is
    // 256 bytes, and the rest of the reply from index 257: 1 + 256 + (n - 1) makes 256 + n.
    ASSERT_EQ(stored->size(), 256 + reply.size());
    EXPECT_EQ((*stored)[0], reply[0]);
    EXPECT_TRUE(std::equal(rsaReply.begin() + 2, rsaReply.end(), stored->begin() + 1));
    EXPECT_TRUE(std::equal(reply.begin() + 1, reply.end(), stored->begin() + 257));
    EXPECT_TRUE(jack.reader().commands().empty()) << "the stored data needs no command";

    // The first call took the stored data, so this one has to ask the reader, with a time-out of
    // 0x03E8, 1000 ms. This reader lacks that command and refuses it.
    auto next = run([this] { return driver->msGetEncryptedCardData(); });
    EXPECT_THAT(cardReads(), testing::ElementsAre("00 00 03 E8 00 00 00"));
    ASSERT_FALSE(next.ok());
    EXPECT_EQ(next.error().code, payment::ASCStatus_STATUS_INVALID_COMMAND_NUMBER);
}

TEST_F(CardWaitWithSimulatedReader, OnlyTheUnknownCommandStatusFallsBack) {
    // This status also refuses the command, yet it must end the wait: the financial read,
    // sub-command 0x07, is not tried.
    changeWait([](auto& w) { w.noCardStatus = payment::ASCStatus_STATUS_INVALID_COMMAND_TYPE; });
    auto card = wait(20);
    ASSERT_FALSE(card.ok());
    expectError(card.error(), payment::ASCStatus_STATUS_INVALID_COMMAND_TYPE,
                "ASCStatus_STATUS_INVALID_COMMAND_TYPE");
    EXPECT_TRUE(received(2, 0x07).empty());

    auto contents = jack.reader().contents();
    contents.cardWait.lacksCardWait = true;
    // Without an RSA reply the financial read fails too, and its error replaces the refusal that
    // led to it. Nothing may be left stored, or a later read would return data from a failed
    // attempt.
    contents.rsaReply.clear();
    jack.reader().setContents(contents);
    auto failed = wait(20);
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error().code, payment::ASCStatus_STATUS_COMMUNICATION_ERROR)
        << "the financial read's own error";
    EXPECT_FALSE(payment::ASCMagneticCardSettings::takeFinancialCardData().has_value());
}

// A reader busy with a swipe keeps the command alive with SYN frames; the swipe that lacks the
// required track took 3 s of the 20, so the next wait asks for what is left.
TEST_F(CardWaitWithSimulatedReader, TheNextWaitAfterASlowSwipeCarriesTheTimeLeft) {
    driver->setMagneticCardModeEncryption(2, 1, 2, 1);
    auto card = start([this] { return driver->waitForCard(20); });
    ASSERT_TRUE(pumpUntil([&] { return cardReads().size() == 1; }));
    const double heard = seconds();
    // Queued after the first command was received, so it answers the second. The first is answered
    // by hand below, with a swipe that has track 1 and not the required track 2.
    present({PresentedCard::swipe(0x03, swipedCardData())});
    for (double at : {1.0, 2.0}) {
        ASSERT_TRUE(pumpUntil([&] { return seconds() >= heard + at; }));
        jack.sim().transmit(AudioReader::syn());
    }
    ASSERT_TRUE(pumpUntil([&] { return seconds() >= heard + 3.0; }));
    jack.sim().transmit(
        payment::buildResponseFrame(kStatusSuccess, cardWaitReply(PresentedCard::swipe(0x01, {}))));
    ASSERT_TRUE(pumpUntil([&] { return cardReads().size() == 2; }));
    const double secondHeard = seconds();
    ASSERT_TRUE(pumpUntilReady(card));
    auto result = card.get();
    ASSERT_TRUE(result.ok()) << result.error().description;
    EXPECT_TRUE(result->track2Read());
    const auto second = bytesFromHex(cardReads().at(1));
    const int milliseconds = second[2] << 8 | second[3];
    // The reply went out at least 3 s after the command was heard, so 20000 - 3000 is the most
    // that can be left.
    EXPECT_LE(milliseconds, 17000);
    // What it sends adds up with the time that passed, but for a driver thread that a busy
    // machine wakes late while time moves on (see DriverFixture): it then counts more time.
    EXPECT_GE(milliseconds + (secondHeard - heard) * 1000, 20000 - 100 - lateWakeMs);
}

TEST_F(CardWaitWithSimulatedReader, TimeOutsAtOrBelowHalfASecondFailAtOnce) {
    // Comparisons with NaN are false, so a plain check for timeout <= 0.5 would let it through; it
    // has to fail like the others.
    for (double timeout : {0.5, 0.0, -3.0, std::nan("")}) {
        SCOPED_TRACE(timeout);
        auto card = wait(timeout);
        ASSERT_FALSE(card.ok());
        expectError(card.error(), -1, "Timeout reading card");
    }
    EXPECT_TRUE(cardReads().empty());
}

TEST_F(CardWaitWithSimulatedReader, RepliesThatCannotBeReadEndTheWait) {
    struct Case {
        const char* name;
        PresentedCard card;
        long code;
        const char* text;
    };
    // A whole reply of an unknown type gives the driver's own -1 and time-out text. The two that
    // are too short give the length status, 10: a swipe needs a fifth byte for its tracks.
    const Case cases[] = {
        {"unknown card type", PresentedCard::unknown(7), -1, "Timeout reading card"},
        {"swipe without its tracks byte", PresentedCard::raw(bytesFromHex("00 00 00 00")), 10,
         "ASCStatus_STATUS_INVALID_LENGTH"},
        {"three bytes", PresentedCard::raw(bytesFromHex("01 00 00")), 10,
         "ASCStatus_STATUS_INVALID_LENGTH"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        present({c.card});
        auto card = wait(20);
        ASSERT_FALSE(card.ok());
        expectError(card.error(), c.code, c.text);
    }
}

TEST_F(CardWaitWithSimulatedReader, MaskSettingsOtherThanTheDefaultGoToTheHeadFirst) {
    driver->setMagneticCardMaskModeShowExpiration(true, 6, 4);
    auto contents = jack.reader().contents();
    contents.magneticHead.status = 4;
    jack.reader().setContents(contents);
    present({PresentedCard::swipe(0x03, swipedCardData())});
    EXPECT_TRUE(wait(20).ok()) << "a head that refuses the masking does not stop the wait";
    // The last three bytes are the settings in call order: true as 01, then 6 and 4.
    EXPECT_THAT(received(2, 9), testing::ElementsAre("51 00 00 04 34 01 06 04"));
    EXPECT_EQ(cardReads().size(), 1u);
}

TEST_F(CardWaitWithSimulatedReader, CardReadArgumentErrorsGiveTheirCodeAndText) {
    const double nan = std::nan("");
    const double infinity = std::numeric_limits<double>::infinity();
    struct Case {
        int mode;
        int encryption;
        double timeout;
        int tracks;
        const char* text;
    };
    // 256, -1 and 0x1A7 do not fit in the one byte these values have in the command; cut down,
    // 0x1A7 would pass for 0xA7. NaN and infinity have no count of milliseconds.
    const Case cases[] = {
        {2, 2, 1, 0xA7, "Invalid argument: mode"},
        {-1, 2, 1, 0xA7, "Invalid argument: mode"},
        {1, 256, 1, 0xA7, "Invalid argument: encryption"},
        {1, -1, 1, 0xA7, "Invalid argument: encryption"},
        {1, 2, -0.1, 0xA7, "Invalid argument: timeout"},
        {1, 2, nan, 0xA7, "Invalid argument: timeout"},
        {1, 2, infinity, 0xA7, "Invalid argument: timeout"},
        {1, 2, 1, 0x1A7, "Invalid argument: tracks"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Called directly, without run(): the arguments are refused before a command is sent, so
        // there is no audio to pump meanwhile.
        auto reply = driver->readCardDataMode(c.mode, c.encryption, c.timeout, c.tracks);
        ASSERT_FALSE(reply.ok());
        expectError(reply.error(), -9, c.text);
    }
    EXPECT_TRUE(jack.reader().commands().empty());
}

TEST_F(CardWaitWithSimulatedReader, EncryptedCardDataOfTheLastSwipeByEncryptionMode) {
    const Bytes rsaReply = jack.reader().contents().rsaReply;
    const Bytes rsaBlock(rsaReply.begin() + 2, rsaReply.end());
    const Bytes data = swipedCardData();
    Bytes withRsa{data[0]};
    withRsa.insert(withRsa.end(), rsaBlock.begin(), rsaBlock.end());
    withRsa.insert(withRsa.end(), data.begin() + 1, data.end());
    // In mode 3 the format code is hidden when byte 3 is not 0 and byte 6 is 0x25, the percent
    // sign that starts track 1: byte 7, 0x42, becomes 0x2A, an asterisk. zeroByte3 and otherStart
    // each break one of these conditions and must come back unchanged.
    Bytes track1 = bytesFromHex("00 00 00 01 00 00 25 42 34 31");
    Bytes hidden = track1;
    hidden[7] = 0x2A;
    Bytes zeroByte3 = track1;
    zeroByte3[3] = 0;
    Bytes otherStart = track1;
    otherStart[6] = 0x3B;
    struct Case {
        const char* name;
        int encryption;
        Bytes swiped;
        Bytes expected;
    };
    const Case cases[] = {
        {"with the RSA block", 5, data, withRsa},
        {"format code hidden", 3, track1, hidden},
        {"byte 3 zero", 3, zeroByte3, zeroByte3},
        {"no track 1 start", 3, otherStart, otherStart},
        {"too short to look at", 3, bytesFromHex("00 00 00 01 00 00 25"),
         bytesFromHex("00 00 00 01 00 00 25")},
        {"other modes unchanged", 2, track1, track1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        driver->setMagneticCardModeEncryption(c.encryption, 1, 1, 1);
        changeWait([&](auto& w) { w.lastCardData = c.swiped; });
        jack.reader().clearRecord();
        auto encrypted = run([this] { return driver->msGetEncryptedCardData(); });
        ASSERT_TRUE(encrypted.ok()) << encrypted.error().description;
        EXPECT_EQ(platform::hexString(*encrypted), platform::hexString(c.expected));
        // The card read is the same in all six cases, so the encryption mode acts on the data
        // after it has reached the driver.
        EXPECT_THAT(cardReads(), testing::ElementsAre("00 00 03 E8 00 00 00"));
    }
    EXPECT_EQ(withRsa.size(), 256 + data.size());

    driver->setMagneticCardModeEncryption(5, 1, 1, 1);
    changeWait([&](auto& w) { w.lastCardData = bytesFromHex("01 02 03"); });
    auto tooShort = run([this] { return driver->msGetEncryptedCardData(); });
    ASSERT_FALSE(tooShort.ok());
    EXPECT_EQ(tooShort.error().code, payment::ASCStatus_STATUS_INVALID_LENGTH);
}

TEST_F(CardWaitWithSimulatedReader, CancelWritesItsByteWhileTheWaitHoldsTheCommand) {
    auto card = start([this] { return driver->waitForCard(20); });
    ASSERT_TRUE(pumpUntil([&] { return cardReads().size() == 1; }));
    // Taken while the wait is open: the cancel byte belongs to no frame, so the reader counts it
    // as stray, and growth from here on shows that it arrived.
    const size_t stray = jack.reader().strayBytes();
    // The write returns once the jack has played it, so it runs beside the test.
    auto cancel = start([this] {
        driver->waitForCardCancel();
        return true;
    });
    ASSERT_TRUE(pumpUntilReady(cancel));
    ASSERT_TRUE(pumpUntil([&] { return jack.reader().strayBytes() > stray; }));
    // The test plays the reader's part and answers the open command; the wait then returns this
    // reply's status as its error.
    jack.sim().transmit(
        payment::buildResponseFrame(payment::ASCStatus_STATUS_GENERAL_ERROR, Bytes{}));
    ASSERT_TRUE(pumpUntilReady(card));
    auto result = card.get();
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().code, payment::ASCStatus_STATUS_GENERAL_ERROR);
}

} // namespace
} // namespace ascsim
