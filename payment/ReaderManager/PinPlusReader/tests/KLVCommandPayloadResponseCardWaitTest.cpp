/*
 * Feeds raw reply bytes to the payload factory and checks which response class comes back and how
 * it judges success. The bytes are the module id, the command id, a two-byte status word and, for
 * card commands, a card status byte. Card status goes by the card byte alone, while card wait goes
 * by the status word.
 */
#include "payment/ReaderManager/PinPlusReader/KLVCommandPayloadResponseCardStatus.h"

#include <gtest/gtest.h>

using namespace payment;
using platform::bytesFromHex;

namespace {

// Returns the base type, so a test has to cast to learn which class the factory chose.
std::shared_ptr<KLVCommandPayload> received(const char* hex, bool isProtected = false) {
    return KLVCommandPayloadResponse::payloadDataWithRawData(bytesFromHex(hex), isProtected);
}

} // namespace

TEST(KLVCommandPayloadResponseCardWaitTest, CardStatusNeedsAChipCardOrAStripe) {
    struct Case {
        const char* payload;
        bool successful;
    };
    // In the fifth byte 0x40 marks a chip and 0x01 an available card, so 0x41 passes and 0x40
    // alone does not; 0x80, the stripe, is enough by itself.
    const Case cases[] = {
        {"01 04 FF FE 41 00", true},  // available chip card, whatever the status
        {"01 04 00 00 02 00", false}, // only powered
        {"01 04 00 00 80 00", true},  // stripe read
        {"01 04 00 00 40 00", false}, // chip without a card there
        {"01 04 00 00", false},       // no card status
    };
    for (const Case& c : cases) {
        auto status =
            std::dynamic_pointer_cast<KLVCommandPayloadResponseCardStatus>(received(c.payload));
        ASSERT_TRUE(status) << c.payload;
        EXPECT_EQ(status->isSuccessful(), c.successful) << c.payload;
    }
}

TEST(KLVCommandPayloadResponseCardWaitTest, CardWaitFollowsTheStatusWord) {
    auto wait = [](const char* hex) {
        auto payload = std::dynamic_pointer_cast<KLVCommandPayloadResponseCardWait>(received(hex));
        EXPECT_TRUE(payload) << hex;
        EXPECT_FALSE(std::dynamic_pointer_cast<KLVCommandPayloadResponseCardStatus>(payload));
        return payload;
    };
    // The card byte is C3 in all three cases, so only the status word can make the first two fail.
    EXPECT_FALSE(wait("01 05 FF E0 C3 00")->isSuccessful());
    EXPECT_FALSE(wait("01 05 FF FE C3 00")->isSuccessful());
    auto ok = wait("01 05 00 00 C3 00");
    EXPECT_TRUE(ok->isSuccessful());
    // C3 is 0x80 + 0x40 + 0x02 + 0x01: stripe, chip, powered and available.
    EXPECT_TRUE(ok->isCardAvailable() && ok->isCardPowered() && ok->isChip() &&
                ok->isMagneticStrip());
    EXPECT_EQ(wait("01 05 00")->cardStatus(), 0);
}

TEST(KLVCommandPayloadResponseCardWaitTest, ProtectedRepliesStayPlainResponses) {
    auto payload = received("01 04 00 00 41 00", true);
    // The same command id unprotected would give a card class; marked as protected, its content is
    // not interpreted.
    EXPECT_FALSE(std::dynamic_pointer_cast<KLVCommandPayloadResponseCardWait>(payload));
    EXPECT_TRUE(std::dynamic_pointer_cast<KLVCommandPayloadResponse>(payload));
}

TEST(KLVCommandPayloadResponseCardWaitTest, StatusWords) {
    auto response = [](const char* hex) {
        return std::dynamic_pointer_cast<KLVCommandPayloadResponse>(received(hex));
    };
    EXPECT_FALSE(response("01 0B 00 00")->unknownErrorOccured());
    // FF FE is not counted as an unknown error, although it makes a card wait unsuccessful.
    EXPECT_FALSE(response("01 0B FF FE")->unknownErrorOccured());
    EXPECT_TRUE(response("01 0B FF E0")->unknownErrorOccured());
    EXPECT_TRUE(response("01 0B FF 4D")->isEnotallowedError());
    // The status word needs both bytes; a lone FF reads as 0.
    EXPECT_EQ(response("01 0B FF")->status(), 0);
    EXPECT_EQ(response("81 01 07")->unsolicitedMessageID(), 7);
    EXPECT_EQ(response("81 01")->unsolicitedMessageID(), std::nullopt);
}
