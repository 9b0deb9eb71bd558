/*
 * Feeds hand-made replies to the card records and checks the fields they yield, the replies they
 * refuse and what a record keeps after a reply that is too short. Status and reset records read
 * the same four leading bytes, and the reset record takes the rest as the answer to reset.
 * Financial cards come either as masked text fields or as an encrypted reply, which is joined with
 * an RSA block. The contactless record is also tested for independent copies and for reads during
 * writes from another thread.
 */
#include "payment/AudioReaderSDK/ASCCardInfo.h"
#include "payment/AudioReaderSDK/ASCFinancialCardInfo.h"
#include "payment/AudioReaderSDK/ASCFinancialCardReply.h"
#include "payment/AudioReaderSDK/ASCMaskedCardDictionary.h"
#include "payment/AudioReaderSDK/ASCStatus.h"
#include "payment/AudioReaderSDK/CardResetResponse.h"

#include <gtest/gtest.h>

#include <thread>

namespace payment {
namespace {

using platform::Bytes;
using platform::bytesFromHex;
using platform::bytesOf;

TEST(CardStatusResponseTest, StatusRepliesGiveResultAndFlags) {
    struct Case {
        const char* reply;
        int32_t result;
        int32_t status;
        bool available;
        bool powered;
        bool unknownProtocol;
    };
    // The first two bytes are the result and the next two the status, both high byte first. In the
    // status 0x0100 means available, 0x0200 powered and 0x0010 unknown protocol, so 0x0310 sets
    // all three. The fifth byte of the last reply has no effect.
    for (const Case& c : {Case{"00 00 03 10", 0, 0x0310, true, true, true},
                          Case{"12 34 01 00", 0x1234, 0x0100, true, false, false},
                          Case{"FF FF 00 00 99", 0xFFFF, 0, false, false, false}}) {
        SCOPED_TRACE(c.reply);
        CardStatusResponse response;
        EXPECT_TRUE(response.parse(bytesFromHex(c.reply)));
        EXPECT_EQ(response.result(), c.result);
        EXPECT_EQ(response.status(), c.status);
        EXPECT_EQ(response.cardAvailable(), c.available);
        EXPECT_EQ(response.cardPowered(), c.powered);
        EXPECT_EQ(response.cardUnknownProtocol(), c.unknownProtocol);
        EXPECT_EQ(response.protocol(), 0);
    }
}

TEST(CardStatusResponseTest, EmptyAndShortRepliesLeaveTheRecordAsItWas) {
    CardResetResponse fresh;
    EXPECT_TRUE(fresh.parse(Bytes{}));
    EXPECT_EQ(fresh.result(), 0);
    EXPECT_EQ(fresh.status(), 0);
    EXPECT_FALSE(fresh.atr().has_value());

    CardStatusResponse status;
    CardResetResponse reset;
    for (CardStatusResponse* response : {&status, static_cast<CardStatusResponse*>(&reset)}) {
        // Values other than zero are set first, so that a short reply that cleared or partly
        // overwrote the record would show.
        response->parse(7, 0x0300);
        for (const char* reply : {"", "01", "01 02", "01 02 03"}) {
            SCOPED_TRACE(reply);
            // Only the empty reply is accepted; one to three bytes are refused. The record stays
            // unchanged in both cases.
            EXPECT_EQ(response->parse(bytesFromHex(reply)), *reply == '\0');
            EXPECT_EQ(response->result(), 7);
            EXPECT_EQ(response->status(), 0x0300);
        }
    }
    EXPECT_FALSE(reset.atr().has_value());
}

TEST(CardResetResponseTest, TheAnswerToResetFollowsTheStatus) {
    CardResetResponse response;
    ASSERT_TRUE(response.parse(bytesFromHex("00 00 03 00 3B 02 14 50")));
    EXPECT_EQ(response.status(), 0x0300);
    EXPECT_TRUE(response.cardPowered());
    EXPECT_EQ(response.atr(), bytesFromHex("3B 02 14 50"));

    // A reply of just four bytes replaces the earlier answer to reset with an empty one, which
    // differs from having none.
    ASSERT_TRUE(response.parse(bytesFromHex("00 01 01 00")));
    EXPECT_EQ(response.result(), 1);
    ASSERT_TRUE(response.atr().has_value());
    EXPECT_TRUE(response.atr()->empty());
}

TEST(ASCCardInfoTest, TheContactlessCardIsACopyThatOutlivesTheReadersRecord) {
    // Held by pointer so that it can be destroyed before the card is read, which proves that the
    // card does not refer to it.
    auto last = std::make_unique<DTRFCardInfo>();
    last->setType(2);
    last->setTypeStr("Mifare Classic 1K");
    last->setUID(bytesFromHex("04 A1 B2 C3"));
    last->setATQA(0x0004);
    last->setSAK(0x08);

    ASCCardInfo card;
    EXPECT_EQ(card.cardType(), 0);
    EXPECT_FALSE(card.atr().has_value());
    EXPECT_FALSE(card.rfCardInfo().has_value());
    card.setCardType(ASCCardInfo::Contactless);
    card.setRfCardInfo(*last);
    last.reset();

    ASSERT_TRUE(card.rfCardInfo().has_value());
    EXPECT_EQ(card.rfCardInfo()->typeStr(), "Mifare Classic 1K");
    EXPECT_EQ(card.rfCardInfo()->UID(), bytesFromHex("04 A1 B2 C3"));
    EXPECT_EQ(card.rfCardInfo()->ATQA(), 4);
    EXPECT_EQ(card.rfCardInfo()->SAK(), 8);
}

TEST(DTRFCardInfoTest, ReadersSeeWholeValuesWhileAnotherThreadReplacesThem) {
    // The two values differ in length as well as content, so a mixture of both would match
    // neither.
    const Bytes shortUid = bytesFromHex("01 02 03 04");
    const Bytes longUid = bytesFromHex("E0 04 01 50 12 34 56 78 9A B0");
    DTRFCardInfo shared;
    shared.setUID(shortUid);
    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (int i = 0; i < 20000; ++i) {
            DTRFCardInfo next;
            next.setUID(i % 2 ? longUid : shortUid);
            next.setTypeStr(i % 2 ? "ISO 15693" : "Mifare Ultralight");
            // Assigns the whole record while the other thread reads it, which is the overlap under
            // test.
            shared = next;
        }
        done = true;
    });
    while (!done) {
        // Each value is checked by itself; the UID and the type text are read by separate calls
        // and need not come from the same assignment.
        Bytes uid = shared.UID();
        EXPECT_TRUE(uid == shortUid || uid == longUid);
        DTRFCardInfo copy(shared);
        // The type text may be empty because the shared record starts without one.
        EXPECT_TRUE(copy.typeStr().empty() || copy.typeStr() == "ISO 15693" ||
                    copy.typeStr() == "Mifare Ultralight");
    }
    writer.join();
}

TEST(ASCFinancialCardInfoTest, MaskedRepliesGiveHolderNumberAndExpiry) {
    struct Case {
        std::string reply;
        int32_t month;
        int32_t year;
    };
    // The explicit lengths 11 and 17 keep the closing zero of each field, at which a plain literal
    // would end.
    const std::string fields =
        std::string("JOHN SMITH\0", 11) + std::string("4111********1111\0", 17);
    // The expiry is accepted with or without a closing zero. Each part is read as far as it is
    // numeric: "1x" gives 1, "ab" gives 0 and "-1" gives -1.
    for (const Case& c :
         {Case{fields + std::string("12/27\0", 6), 12, 27}, Case{fields + "1x/27", 1, 27},
          Case{fields + "ab/cd", 0, 0}, Case{fields + "-1/-1", -1, -1}}) {
        SCOPED_TRACE(c.reply.substr(fields.size()));
        auto card = ASCFinancialCardInfo::fromMaskedReply(bytesOf(c.reply));
        ASSERT_TRUE(card.ok());
        EXPECT_EQ(card->name(), "JOHN SMITH");
        EXPECT_EQ(card->number(), "4111********1111");
        EXPECT_EQ(card->expirationMonth(), c.month);
        EXPECT_EQ(card->expirationYear(), c.year);
        EXPECT_TRUE(card->encryptedCardData().empty());
    }
}

TEST(ASCFinancialCardInfoTest, RepliesEndingBeforeTheirFieldsAreRefused) {
    // These stop at nothing at all, in the name, in the number without its closing zero, and one
    // character before the end of the expiry. The literals are split after \0 because digits right
    // behind it would be taken as part of the escape.
    for (const std::string& reply : {std::string(), std::string("JOHN SMITH"),
                                     std::string("JOHN SMITH\0"
                                                 "4111",
                                                 15),
                                     std::string("JOHN SMITH\0"
                                                 "4111\0"
                                                 "12/2",
                                                 20)}) {
        auto card = ASCFinancialCardInfo::fromMaskedReply(bytesOf(reply));
        ASSERT_FALSE(card.ok());
        EXPECT_EQ(card.error().code, ASCStatus_STATUS_INVALID_LENGTH);
    }
}

TEST(ASCFinancialCardInfoTest, NonAsciiBytesBecomeReplacementCharacters) {
    auto card = ASCFinancialCardInfo::fromMaskedReply(bytesOf(std::string("M\xDCLLER\0"
                                                                          "5500\0"
                                                                          "01/30",
                                                                          17)));
    ASSERT_TRUE(card.ok());
    // The single byte 0xDC turns into the three UTF-8 bytes of U+FFFD, and the letters around it
    // are kept.
    EXPECT_EQ(card->name(), "M\xEF\xBF\xBDLLER");
}

TEST(ASCMaskedCardDictionaryTest, ComponentsAreKeyedByTheExportedKeys) {
    ASCFinancialCardInfo card;
    card.setName("JOHN SMITH");
    card.setNumber("4111********1111");
    card.setExpirationMonth(12);
    card.setExpirationYear(27);
    auto dictionary = maskedCardDictionary(card);
    EXPECT_EQ(dictionary.size(), 4u);
    EXPECT_EQ(*maskedCardText(dictionary, "cardHolder"), "JOHN SMITH");
    EXPECT_EQ(*maskedCardText(dictionary, "accountNumber"), "4111********1111");
    EXPECT_EQ(maskedCardNumber(dictionary, "expirationMonth"), 12);
    EXPECT_EQ(maskedCardNumber(dictionary, "expirationYear"), 27);
    // Asking for a number under a key that holds text gives no value rather than a converted one.
    EXPECT_EQ(maskedCardNumber(dictionary, "cardHolder"), std::nullopt);

    // A month of -1 is left out of the dictionary altogether, while the year beside it stays.
    card.setExpirationMonth(-1);
    dictionary = maskedCardDictionary(card);
    EXPECT_EQ(dictionary.count(ASCCardComponentKeyCardExpMonth), 0u);
    EXPECT_EQ(maskedCardNumber(dictionary, ASCCardComponentKeyCardExpYear), 27);

    // Clearing removes the entries too, so the dictionary ends up empty.
    secureZero(dictionary);
    EXPECT_TRUE(dictionary.empty());
}

TEST(ASCFinancialCardReplyTest, SerialAndKeyVersionAreReadAndTheRestPassedOn) {
    Bytes reply = bytesFromHex("05");
    // The serial field is 13 characters wide, and the spaces around the digits are dropped. The 00
    // 01 02 behind it gives the key version 0x0102.
    Bytes serial = bytesOf(" 1234567890  ");
    reply.insert(reply.end(), serial.begin(), serial.end());
    Bytes tail = bytesFromHex("00 01 02 DE AD BE EF");
    reply.insert(reply.end(), tail.begin(), tail.end());

    auto parsed = ASCFinancialCardReply::parse(reply);
    ASSERT_TRUE(parsed.ok());
    EXPECT_EQ(parsed->serialNumber, "1234567890");
    EXPECT_EQ(parsed->keyVersion, 0x0102);

    Bytes rsa(256, 0x5A);
    auto data = ASCFinancialCardReply::encryptedCardData(reply, rsa);
    ASSERT_TRUE(data.ok());
    // The RSA block is put between the first byte of the reply and the rest: here 1 + 256 + 20
    // bytes, 277 in all, with nothing lost from the reply.
    ASSERT_EQ(data->size(), 256 + reply.size());
    EXPECT_EQ((*data)[0], 0x05);
    EXPECT_EQ(Bytes(data->begin() + 1, data->begin() + 257), rsa);
    EXPECT_EQ(Bytes(data->begin() + 257, data->end()), Bytes(reply.begin() + 1, reply.end()));
}

TEST(ASCFinancialCardReplyTest, ShortRepliesAndMisSizedRsaBlocksAreRefused) {
    auto shortReply = ASCFinancialCardReply::parse(Bytes(16, 0x30));
    ASSERT_FALSE(shortReply.ok());
    EXPECT_EQ(shortReply.error().code, ASCStatus_STATUS_INVALID_LENGTH);
    // Seventeen bytes are the least accepted: the first byte, 13 for the serial and 3 up to the
    // end of the key version.
    EXPECT_TRUE(ASCFinancialCardReply::parse(Bytes(17, 0x30)).ok());

    // The reply is long enough here, so the refusal comes from the block, which must be exactly
    // 256 bytes.
    for (size_t size : {0u, 255u, 257u}) {
        auto data = ASCFinancialCardReply::encryptedCardData(Bytes(17, 0), Bytes(size, 1));
        ASSERT_FALSE(data.ok());
        EXPECT_EQ(data.error().code, ASCStatus_STATUS_INVALID_LENGTH);
    }
}

} // namespace
} // namespace payment
