/*
 * Runs the payment driver's card operations against a simulated reader, over the loopback between
 * the two, and compares results, stored keys and the commands the reader heard. The fixture edits
 * the simulated reader's contents, the test starts a driver call through run(), start() or a
 * completion block, and the loop carries the frames both ways. Tests begin with powerOn(), which
 * also empties the command record, so indexes and lists of commands count from the test's own
 * first command. Knobs make the reader refuse commands with a chosen status; missing or cut
 * replies in the contents give the other failures.
 */
#include "payment/AudioReaderSDK/ASCFrame.h"
#include "payment/AudioReaderSDK/ASCStatus.h"
#include "tools/audio-reader-sim/tests/DriverFixture.h"

#include <gmock/gmock.h>

namespace ascsim {
namespace {

using payment::ASCMaskedCardDictionary;
using platform::Bytes;
using platform::bytesFromHex;
using platform::bytesOf;

constexpr int kInvalidLength = payment::ASCStatus_STATUS_INVALID_LENGTH;

struct CardsWithSimulatedReader : DriverFixture {
    void powerOn() {
        // The clock moves on before the driver is asked to power on. The record is cleared only
        // after that succeeded, or the power-on commands would come first in heard() and shift
        // commands()[0].
        loop.advance(std::chrono::seconds(2));
        ASSERT_TRUE(run([this] { return driver->powerOn(); }).ok());
        jack.reader().clearRecord();
    }

    // Works on a copy: contents() is taken by value, only its cards part is handed to the change,
    // and the whole is set back. The RSA reply and the contactless part therefore stay as they
    // were, and the reader sees nothing of the change before setContents().
    void changeCards(const std::function<void(CardContents&)>& change) {
        auto contents = jack.reader().contents();
        change(contents.cards);
        jack.reader().setContents(contents);
    }

    // A snapshot by value. Call it again after an operation to see what the simulated card
    // recorded, such as lastCapdu or cardPowered.
    CardContents cards() { return jack.reader().contents().cards; }

    // Type and sub-command of each command the reader heard, as "2/07".
    std::vector<std::string> heard() {
        std::vector<std::string> names;
        for (const auto& command : jack.reader().commands()) {
            // A one-digit type, the slash, two hex digits and the closing zero take 5 of the 8
            // bytes; snprintf would cut a longer text rather than overrun the array.
            char name[8];
            std::snprintf(name, sizeof name, "%d/%02X", command.type, command.subCommand);
            names.push_back(name);
        }
        return names;
    }

    // Leaves out the first two bytes of the RSA reply. The reply must hold at least two, or the
    // range would start behind its end.
    Bytes rsaBlock() {
        const Bytes reply = jack.reader().contents().rsaReply;
        return Bytes(reply.begin() + 2, reply.end());
    }

    // Reply byte 0, the RSA block, then reply bytes 1 onward.
    Bytes encryptedCardData(const Bytes& reply) {
        // The reply must not be empty, as its first byte is taken unchecked. The sum is the block
        // plus the whole reply: with a 256-byte block, 1 + 256 + (reply size - 1) bytes.
        Bytes data{reply[0]};
        const Bytes block = rsaBlock();
        data.insert(data.end(), block.begin(), block.end());
        data.insert(data.end(), reply.begin() + 1, reply.end());
        return data;
    }
};

TEST_F(CardsWithSimulatedReader, TheSmartCardSlotPowersOnExchangesApdusAndPowersOff) {
    powerOn();
    // This single byte is the value msTest() has to return as the number 3 further down.
    changeCards([](CardContents& c) { c.headTestReply = {0x03}; });
    auto atr = run([this] { return driver->scPowerOn(); });
    ASSERT_TRUE(atr.ok());
    EXPECT_EQ(*atr, *cards().atr);
    EXPECT_EQ(driver->savedATR(), *cards().atr);

    const Bytes select = bytesFromHex("00 A4 04 00 07 A0 00 00 00 03 10 10");
    auto response = run([&] { return driver->scEncryptedCAPDU(select); });
    ASSERT_TRUE(response.ok());
    EXPECT_EQ(*response, bytesFromHex("6F 10 90 00"));
    // The card gets the bare APDU, without the two bytes the driver puts in front of it on the way
    // to the reader.
    EXPECT_EQ(cards().lastCapdu, select);

    auto random = run([this] { return driver->scRandom(); });
    ASSERT_TRUE(random.ok());
    EXPECT_EQ(*random, cards().random);
    auto headTest = run([this] { return driver->msTest(5.0f); });
    ASSERT_TRUE(headTest.ok());
    EXPECT_EQ(*headTest, 3);

    ASSERT_TRUE(run([this] { return driver->scPowerOff(); }).ok());
    EXPECT_FALSE(cards().cardPowered);
    // Six commands for five driver calls: powering on takes two, the enable 2/01 and then the
    // power-on 2/03. The order is part of the check.
    EXPECT_THAT(heard(), testing::ElementsAre("2/01", "2/03", "2/06", "1/FE", "1/FD", "2/02"));
    const auto commands = jack.reader().commands();
    // Index 2 is the APDU command, after the two of the power-on. Its data is 00 00 followed by
    // the 12 bytes of the select, 14 in all.
    EXPECT_EQ(commands[2].data, bytesFromHex("00 00 00 A4 04 00 07 A0 00 00 00 03 10 10"));
}

TEST_F(CardsWithSimulatedReader, AFailedPowerOnKeepsTheSavedAnswerToReset) {
    powerOn();
    ASSERT_TRUE(run([this] { return driver->scPowerOn(); }).ok());
    const auto saved = driver->savedATR();

    // Drops the commands of the successful power-on, so that the list below shows the refused
    // attempt alone.
    jack.reader().clearRecord();
    // One command is answered with status 1, and that is the enable. The error carries the
    // reader's status as its code, and the next attempt is no longer affected.
    jack.reader().setKnobs({.statusCommands = 1, .status = 1});
    auto refused = run([this] { return driver->scPowerOn(); });
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().code, 1);
    EXPECT_THAT(heard(), testing::ElementsAre("2/01")) << "no power-on after a failed enable";

    // Now the enable passes but the card has no answer to reset, which gives the library's own
    // status instead of one from the reader. The saved answer is compared after both kinds of
    // failure.
    changeCards([](CardContents& c) { c.atr.reset(); });
    auto empty = run([this] { return driver->scPowerOn(); });
    ASSERT_FALSE(empty.ok());
    EXPECT_EQ(empty.error().code, payment::ASCStatus_STATUS_CARD_NOT_PRESENT);
    EXPECT_EQ(driver->savedATR(), saved);
}

TEST_F(CardsWithSimulatedReader, TheFinancialReadJoinsReplyAndRsaBlockAndStoresTheKeys) {
    powerOn();
    // A copy, because cards() returns a temporary that is gone at the end of the statement.
    const Bytes reply = *cards().financialReply;
    auto data = run([this] { return driver->getFinancialCardDataUsingEncryption(5, 0); });
    ASSERT_TRUE(data.ok());
    EXPECT_EQ(data->size(), 256 + reply.size());
    EXPECT_EQ(*data, encryptedCardData(reply));
    // The card is read first and the RSA block fetched second; a refused card read would end the
    // operation before 1/0A.
    EXPECT_THAT(heard(), testing::ElementsAre("2/07", "1/0A"));
    // The second byte is the time-out of 0 seconds. The encryption number 5 does not appear in the
    // request.
    EXPECT_EQ(jack.reader().commands()[0].data, bytesFromHex("00 00"));
    EXPECT_EQ(driver->keyStore().deviceSerial(), "1234567890");
    EXPECT_EQ(driver->keyStore().keyVersion(), 7);
    EXPECT_EQ(driver->keyStore().rsaBlock(), rsaBlock());
}

// The reader gets the whole seconds of the time-out in a byte and the driver waits a second
// more. A card that does not come keeps the reader sending SYNs, which hold the link open, so
// the wait ends at the command's own time-out and the driver sends the command again.
TEST_F(CardsWithSimulatedReader, TheTimeOutGoesToTheReaderAndBoundsTheWait) {
    struct Case {
        double timeout;
        const char* request;
        double wait;
    };
    powerOn();
    changeCards([](CardContents& c) { c.financialReply.reset(); });
    // For 300.7 the whole seconds are 300, and a byte keeps 300 - 256 = 44 = 0x2C, while the
    // driver's own wait is not wrapped: 300.7 + 1 = 301.7 seconds. A time-out of 0 still leaves
    // the driver waiting one second.
    for (const Case& c : {Case{0, "00 00", 1.0}, Case{300.7, "00 2C", 301.7}}) {
        SCOPED_TRACE(c.timeout);
        jack.reader().clearRecord();
        // start() leaves the read running while the test plays the reader's part. The operation
        // refers to this case's variables, so the read has to be finished before the loop body
        // ends.
        auto read =
            start([&] { return driver->getFinancialCardDataUsingEncryption(5, c.timeout); });
        auto attempts = [&] {
            return jack.reader().commands().size();
        };
        ASSERT_TRUE(pumpUntil([&] { return attempts() == 1; }));
        const double sent = seconds();
        double nextSyn = sent + 1.0;
        // A condition with a side effect: each time it is asked, it sends a SYN if a second has
        // passed since the last one was due. It turns true when the reader has heard the command a
        // second time.
        auto synsUntilRetry = [&] {
            if (seconds() >= nextSyn) {
                jack.sim().transmit(AudioReader::syn());
                nextSyn += 1.0;
            }
            return attempts() == 2;
        };
        // The lower bound is the real check, with 0.02 seconds of tolerance; the upper one leaves
        // 5 seconds for the retry to arrive. For a time-out of 0 that is 0.98 to 6 seconds after
        // the first command.
        EXPECT_TRUE(happensBetween(synsUntilRetry, sent + c.wait - 0.02, sent + c.wait + 5.0));
        EXPECT_EQ(jack.reader().commands()[0].data, bytesFromHex(c.request));
        // The card comes at last: the retry gets the reply.
        jack.sim().transmit(
            payment::buildResponseFrame(kStatusSuccess, CardContents::sampleFinancialReply()));
        ASSERT_TRUE(pumpUntilReady(read));
        EXPECT_TRUE(read.get().ok());
    }
}

TEST_F(CardsWithSimulatedReader, TheMaskedCardGivesHolderNumberAndExpiry) {
    struct Case {
        const char* expiry;
        int month;
        int year;
    };
    powerOn();
    // The month is read up to the first character that is no digit: "1x" gives 1 and "ab" gives 0,
    // without an error. The year after the slash is not affected and stays at two digits.
    for (const Case& c : {Case{"12/27", 12, 27}, Case{"1x/27", 1, 27}, Case{"ab/27", 0, 27}}) {
        SCOPED_TRACE(c.expiry);
        changeCards([&](CardContents& cards) {
            // The length is given because the text contains zeros, at which a plain conversion
            // would stop: 10 + 1 for the name and 16 + 1 for the number make 28. Expiry and a last
            // zero follow.
            cards.maskedReply = bytesOf(std::string("JOHN SMITH\0"
                                                    "4111********1111\0",
                                                    28) +
                                        c.expiry + std::string(1, '\0'));
        });
        auto card = run([this] { return driver->msGetFinancialCardMaskedData(); });
        ASSERT_TRUE(card.ok());
        EXPECT_EQ(card->name(), "JOHN SMITH");
        EXPECT_EQ(card->number(), "4111********1111");
        EXPECT_EQ(card->expirationMonth(), c.month);
        EXPECT_EQ(card->expirationYear(), c.year);
    }
}

// Replies too short for their layout are refused with their own status, never read beyond.
TEST_F(CardsWithSimulatedReader, RepliesShorterThanTheirLayoutAreRefused) {
    // The change takes the whole contents, not just the cards, since the RSA reply lies outside
    // them. The operation reduces results of different types to an optional error, so that all
    // cases fit one table.
    struct Case {
        const char* name;
        std::function<void(AudioReaderContents&)> change;
        std::function<std::optional<platform::Error>(payment::AudioSmartCardReader&)> operation;
    };
    // Success becomes an empty optional, which makes the has_value() check of the loop fail for
    // that case.
    auto failure = [](const auto& result) -> std::optional<platform::Error> {
        if (result.ok()) {
            return std::nullopt;
        }
        return result.error();
    };
    auto financialRead = [&](payment::AudioSmartCardReader& d) {
        return failure(d.getFinancialCardDataUsingEncryption(5, 0));
    };
    const std::vector<Case> cases{
        {"financial reply of 16 bytes",
         [](AudioReaderContents& c) { c.cards.financialReply = Bytes(16, 0x31); }, financialRead},
        {"RSA block of 255 bytes", [](AudioReaderContents& c) { c.rsaReply.pop_back(); },
         financialRead},
        {"RSA block of 257 bytes", [](AudioReaderContents& c) { c.rsaReply.push_back(0); },
         financialRead},
        {"APDU reply of 1 byte",
         [](AudioReaderContents& c) {
             // Sets the slot and card state directly, so the APDU can be sent without a
             // scPowerOn() before it. What is refused is then the reply, one byte long and too
             // short for a two-byte status word.
             c.cards.slotEnabled = c.cards.cardPowered = true;
             c.cards.capduReply = {0x00};
         },
         [&](payment::AudioSmartCardReader& d) {
             return failure(d.scEncryptedCAPDU(bytesFromHex("00 B2 01 0C 00")));
         }},
        {"empty head test reply", [](AudioReaderContents& c) { c.cards.headTestReply.clear(); },
         [&](payment::AudioSmartCardReader& d) {
             return failure(d.msTest(20));
         }},
        {"masked reply without expiry",
         [](AudioReaderContents& c) {
             // Counts 10 + 1 + 4 + 1 + 4 = 20 characters: the expiry has four characters instead
             // of five and no closing zero.
             c.cards.maskedReply = bytesOf(std::string("JOHN SMITH\0"
                                                       "4111\0"
                                                       "12/2",
                                                       20));
         },
         [&](payment::AudioSmartCardReader& d) {
             return failure(d.msGetFinancialCardMaskedData());
         }},
    };
    powerOn();
    const auto original = jack.reader().contents();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the untouched contents; otherwise a shortened RSA block would
        // still be there in the cases after it.
        auto contents = original;
        c.change(contents);
        jack.reader().setContents(contents);
        auto error = run([&] { return c.operation(*driver); });
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->code, kInvalidLength);
    }
}

TEST_F(CardsWithSimulatedReader, TheCompletionReportsItsOwnStepsStatus) {
    struct Case {
        const char* name;
        AudioReaderKnobs knobs;
        bool maskedCard;
        int64_t status;
        bool data;
        std::vector<std::string> heard;
    };
    // A missing masked card changes the status but does not take away the financial data already
    // read. A refused card read passes on its status 22, gives no data and sends neither of the
    // other two commands.
    const std::vector<Case> cases{
        {"both reads", {}, true, 100, true, {"2/07", "1/0A", "2/08"}},
        {"no masked card",
         {},
         false,
         payment::ASCStatus_STATUS_NO_DATA,
         true,
         {"2/07", "1/0A", "2/08"}},
        {"card read refused", {.statusCommands = 1, .status = 22}, true, 22, false, {"2/07"}},
    };
    powerOn();
    const auto original = jack.reader().contents();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto contents = original;
        if (!c.maskedCard) {
            contents.cards.maskedReply.reset();
        }
        jack.reader().setContents(contents);
        // Set for each case, also when empty, so that no refusal is left over from another one.
        jack.reader().setKnobs(c.knobs);
        jack.reader().clearRecord();
        struct Answer {
            int64_t status = 0;
            int encryption = 0;
            std::optional<Bytes> data;
            std::optional<ASCMaskedCardDictionary> dictionary;
        };
        // Empty until the completion has run, which is what the loop below waits for. The
        // completion writes to this local, so the wait must end before the iteration does.
        std::optional<Answer> answer;
        driver->getFinancialCardDataUsingEncryption(
            5, [&](int64_t status, int encryption, std::optional<Bytes> data,
                   const std::optional<ASCMaskedCardDictionary>& dictionary) {
                answer = Answer{status, encryption, std::move(data), dictionary};
            });
        ASSERT_TRUE(pumpUntil([&] { return answer.has_value(); }));
        EXPECT_EQ(answer->status, c.status);
        EXPECT_EQ(answer->encryption, 5);
        EXPECT_EQ(answer->data.has_value(), c.data);
        if (c.data) {
            EXPECT_EQ(*answer->data, encryptedCardData(*original.cards.financialReply));
        }
        // The dictionary comes with status 100 only, unlike the data, which is also there when the
        // masked read found nothing.
        EXPECT_EQ(answer->dictionary.has_value(), c.status == 100);
        if (answer->dictionary) {
            // Month and year are numbers, holder and account number are strings; a month given as
            // "12" would not be equal.
            const ASCMaskedCardDictionary expected{
                {"cardHolder", std::string("JOHN SMITH")},
                {"accountNumber", std::string("4111********1111")},
                {"expirationMonth", 12},
                {"expirationYear", 27}};
            EXPECT_EQ(*answer->dictionary, expected);
        }
        EXPECT_EQ(heard(), c.heard);
    }
}

TEST_F(CardsWithSimulatedReader, PowerOnAndOffCompletionsGiveStatusAndAnswerToReset) {
    powerOn();
    std::optional<std::pair<int64_t, std::optional<Bytes>>> on;
    driver->scPowerOnWithCompletionBlock(
        [&](int64_t status, std::optional<Bytes> atr) { on.emplace(status, std::move(atr)); });
    ASSERT_TRUE(pumpUntil([&] { return on.has_value(); }));
    EXPECT_EQ(on->first, 100);
    EXPECT_EQ(on->second, cards().atr);

    std::optional<int64_t> off;
    // Set after the power-on has completed, so the one refused command is the power-off. Its
    // status reaches the completion unchanged.
    jack.reader().setKnobs({.statusCommands = 1, .status = 8});
    driver->scPowerOffWithCompletionBlock([&](int64_t status) { off = status; });
    ASSERT_TRUE(pumpUntil([&] { return off.has_value(); }));
    EXPECT_EQ(off, 8);
}

} // namespace
} // namespace ascsim
