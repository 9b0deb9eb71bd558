/*
 * Runs commands against a card already in slot 0 and checks how answers are collected, dropped or
 * turned into result codes. Fixture switches such as splitAnswers, answerLost and transportStatus
 * are set before a command to bend the exchange; the caller's buffer, the return code and
 * rfReplyData then show the outcome. Reply data outlives a failed command, so some checks depend
 * on the command before.
 */
#include "payment/AudioReaderSDK/contactless/Mifare.h"
#include "payment/AudioReaderSDK/contactless/RC663Controller.h"
#include "payment/AudioReaderSDK/contactless/tests/ControllerFixture.h"
#include "tools/audio-reader-sim/SimulatedIso14443ACard.h"

namespace payment {
namespace {

class RC663ExchangeTest : public ControllerFixture {
protected:
    void SetUp() override {
        ControllerFixture::SetUp();
        ascsim::SimulatedIso14443ACard::Setup setup;
        card = std::make_shared<ascsim::SimulatedIso14443ACard>(setup);
        card->setMemory(4, platform::Bytes(16, 0x5A));
        ASSERT_EQ(arrive(card), 0);
    }

    std::shared_ptr<ascsim::SimulatedIso14443ACard> card;
};

TEST_F(RC663ExchangeTest, AnAnswerSplitOverTwoDeliveriesIsAssembled) {
    splitAnswers = true;
    uint8_t block[16] = {};
    EXPECT_EQ(mfRead16(0, 4, block), kRFOk);
    EXPECT_EQ(platform::Bytes(block, block + 16), platform::Bytes(16, 0x5A));
}

TEST_F(RC663ExchangeTest, NoAnswerInTimeIsATimeoutAndALateAnswerIsLost) {
    answerLost = true;
    uint64_t before = clock;
    EXPECT_EQ(mfRead16(0, 4, nullptr), kRFTimeout);
    EXPECT_GT(clock - before, 1000u);
    // The late answer arrives after the wait: the next command must not take it for its own.
    deliver(ascsim::controllerPacket(1, 0, platform::Bytes(16, 0xEE)));
    answerLost = false;
    // A value other than 0xEE and the 0x5A of block 4 makes a stale answer show up in the
    // comparison.
    card->setMemory(5, platform::Bytes(16, 0x11));
    uint8_t block[16] = {};
    EXPECT_EQ(mfRead16(0, 5, block), kRFOk);
    EXPECT_EQ(platform::Bytes(block, block + 16), platform::Bytes(16, 0x11));
}

TEST_F(RC663ExchangeTest, ControllerAndTransportStatusesComeBackAsCodes) {
    ASSERT_EQ(mfRead16(0, 4, nullptr), kRFOk);
    auto before = rfReplyData();
    card->setSilent(true);
    EXPECT_EQ(mfRead16(0, 4, nullptr), kRFTimeout); // controller status 6
    // A failed command leaves the last good reply in place.
    EXPECT_EQ(rfReplyData(), before);
    EXPECT_EQ(rc663Command(0, 0x55, nullptr, 0), -17);

    // Nonzero transport statuses come back unchanged, positive or negative.
    transportStatus = 5;
    EXPECT_EQ(rc663Command(0, 0x03, nullptr, 0), 5);
    transportStatus = -1;
    EXPECT_EQ(rc663Command(0, 0x03, nullptr, 0), -1);
}

TEST_F(RC663ExchangeTest, ControllerDataBeyondTheReceiveBufferIsDroppedWithoutHarm) {
    const platform::Bytes cases[] = {
        platform::Bytes(300, 0x01),                                 // more than the buffer holds
        ascsim::controllerPacket(1, 0, platform::Bytes(257, 0x02)), // a packet that cannot fit
        {0x01, 0x00, 0xFF, 0xFF, 0x00},                             // a length no packet can have
    };
    for (const auto& bytes : cases) {
        deliver(bytes);
        // No part of the bad bytes may stay buffered, or the next answer would be read from the
        // wrong place.
        EXPECT_EQ(rc663PacketLength(), 0);
        EXPECT_EQ(mfRead16(0, 4, nullptr), kRFOk);
    }
}

TEST_F(RC663ExchangeTest, PacketsLongerThanTheTransmitPacketAreRefused) {
    platform::Bytes large(973, 0);
    EXPECT_EQ(rfCardCommand(1, large.data(), static_cast<int>(large.size())), kRFInvalidParameter);
    sent();
    large.resize(972);
    // 972 data bytes and four header bytes make the 976 checked below; the result is ignored
    // because only the frame's size matters here.
    rfCardCommand(1, large.data(), static_cast<int>(large.size()));
    EXPECT_EQ(sent().front().size(), 976u);
}

TEST_F(RC663ExchangeTest, FelicaAnswersLoseTheirLengthByte) {
    struct Case {
        platform::Bytes answer;
        int result;
        platform::Bytes reply;
    };
    // The first byte counts itself: 0x04 leaves the three bytes 07 01 02. The empty answer times
    // out and keeps the reply of the row before, so the rows must stay in this order.
    const Case cases[] = {
        {ascsim::controllerPacket(4, 0, {0x04, 0x07, 0x01, 0x02}), kRFOk, {0x07, 0x01, 0x02}},
        {ascsim::controllerPacket(4, 0, {}), kRFTimeout, {0x07, 0x01, 0x02}},
    };
    for (const auto& c : cases) {
        scriptedAnswer = c.answer;
        EXPECT_EQ(rc663Exchange(4, 0x02, nullptr, 0, 1000), c.result);
        EXPECT_EQ(rfReplyData(), c.reply);
    }
}

} // namespace
} // namespace payment
