/*
 * Exercises the ISO 14443-4 exchange with a simulated card that is already detected in slot 0. The
 * card records each command it receives and gives one fixed answer, so a test can check both what
 * was sent and how the answer is split into data and status word. Scripted controller answers
 * stand in for the card where a malformed reply is needed.
 */
#include "payment/AudioReaderSDK/contactless/Iso14443.h"
#include "payment/AudioReaderSDK/contactless/tests/ControllerFixture.h"
#include "tools/audio-reader-sim/SimulatedIso14443ACard.h"

namespace payment {
namespace {

class Iso14443Test : public ControllerFixture {
protected:
    void SetUp() override {
        ControllerFixture::SetUp();
        ascsim::SimulatedIso14443ACard::Setup setup;
        setup.atqa1 = 0x04;
        setup.atqa2 = 0x00;
        setup.sak = 0x20;
        setup.apdu = [this](const platform::Bytes& command) {
            apdus.push_back(command);
            return platform::Bytes{0x6F, 0x10, 0x84, 0x90, 0x00};
        };
        ASSERT_EQ(arrive(std::make_shared<ascsim::SimulatedIso14443ACard>(setup)), 0);
        ASSERT_STREQ(rfGetCardTypeName(0), "EMV Payment");
        // Drops the packets of the detection, so the tests see only their own.
        sent();
    }

    std::vector<platform::Bytes> apdus;
};

TEST_F(Iso14443Test, TheAtsComesWhole) {
    uint8_t ats[kRFReplyCapacity] = {};
    int length = 0;
    EXPECT_EQ(iso14GetATS(0, ats, &length), kRFOk);
    // The first byte, 0x05, is the length of the ATS and counts itself.
    EXPECT_EQ(platform::Bytes(ats, ats + length), (platform::Bytes{0x05, 0x78, 0x80, 0x70, 0x02}));
    EXPECT_EQ(frameOf(sent().front()), (platform::Bytes{0xE0, 0x80}));
}

TEST_F(Iso14443Test, ApdusCarryLeAndLcAndAlternateTheBlockNumber) {
    const uint8_t data[3] = {0x01, 0x02, 0x03};
    uint8_t response[kRFReplyCapacity] = {};
    int length = 0;
    uint16_t statusWord = 0;
    // This request is packet 0 below, which puts the two APDUs at 1 and 2.
    ASSERT_EQ(iso14GetATS(0, response, &length), kRFOk);
    EXPECT_EQ(iso14APDU(0, 0x00, 0xB2, 0x01, 0x0C, nullptr, 0, response, &length, &statusWord),
              kRFOk);
    EXPECT_EQ(iso14APDU(0, 0x00, 0xA4, 0x04, 0x00, data, 3, response, &length, &statusWord), kRFOk);
    // Without data the header is followed by Le alone; with data, Lc (0x03) and the three bytes
    // come before Le.
    EXPECT_EQ(apdus, (std::vector<platform::Bytes>{
                         {0x00, 0xB2, 0x01, 0x0C, 0x00},
                         {0x00, 0xA4, 0x04, 0x00, 0x03, 0x01, 0x02, 0x03, 0x00}}));
    auto packets = sent();
    ASSERT_EQ(packets.size(), 3u);
    // Index 4 is the first byte after the packet header and carries the alternating block number.
    EXPECT_EQ(packets[1][4], 0x02);
    EXPECT_EQ(packets[2][4], 0x03);
    // The card's five bytes end in the status word, high byte first, so the length is three.
    EXPECT_EQ(platform::Bytes(response, response + length), (platform::Bytes{0x6F, 0x10, 0x84}));
    EXPECT_EQ(statusWord, 0x9000);
}

TEST_F(Iso14443Test, ShortOrOversizedExchangesAreRefused) {
    uint8_t response[kRFReplyCapacity] = {};
    int length = 0;
    // Three bytes are too few for iso14BTransieve, and the four bytes of the next answer are too
    // few for iso14APDU; both are reported as timeouts.
    scriptedAnswer = ascsim::controllerPacket(1, 0, {0x02, 0x90, 0x00});
    EXPECT_EQ(iso14BTransieve(0, nullptr, 0, response, &length), kRFTimeout);
    scriptedAnswer = ascsim::controllerPacket(1, 0, {0x02, 0x90, 0xC1, 0xC2});
    EXPECT_EQ(iso14APDU(0, 0x00, 0xB2, 0x01, 0x0C, nullptr, 0, response, &length, nullptr),
              kRFTimeout);
    scriptedAnswer.reset();
    // 256 is one more than a single Lc byte can carry.
    platform::Bytes large(256, 0);
    EXPECT_EQ(iso14APDU(0, 0x00, 0xD6, 0, 0, large.data(), 256, response, &length, nullptr),
              kRFInvalidParameter);
    large.resize(280);
    EXPECT_EQ(iso14BTransieve(0, large.data(), 280, response, &length), kRFInvalidParameter);
}

} // namespace
} // namespace payment
