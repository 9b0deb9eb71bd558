/*
 * Checks block access on an ST SRI tag that SetUp has already brought into slot 0. SetUp also
 * discards the detection frames, so a test that compares sent sees only its own commands.
 */
#include "payment/AudioReaderSDK/contactless/StSri.h"
#include "payment/AudioReaderSDK/contactless/tests/ControllerFixture.h"
#include "tools/audio-reader-sim/SimulatedStSriTag.h"

namespace payment {
namespace {

class StSriTest : public ControllerFixture {
protected:
    void SetUp() override {
        ControllerFixture::SetUp();
        tag = std::make_shared<ascsim::SimulatedStSriTag>(
            std::array<uint8_t, 8>{0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0xD0});
        ASSERT_EQ(arrive(tag), 0);
        sent();
    }

    std::shared_ptr<ascsim::SimulatedStSriTag> tag;
};

TEST_F(StSriTest, DetectionGivesFourByteBlocks) {
    auto slot = rfGetCardSlot(0);
    EXPECT_STREQ(rfGetCardTypeName(0), "ST SRI");
    EXPECT_EQ(slot->blockSize, 4);
    EXPECT_EQ(slot->nBlocks, 0);
    EXPECT_EQ(slot->identifierLength, 8);
}

TEST_F(StSriTest, WritesAndReadsBlocks) {
    const uint8_t data[4] = {0xDE, 0xAD, 0xBE, 0xEF};
    EXPECT_EQ(stSRIWriteBlock(0, 7, data), kRFOk);
    uint8_t read[4] = {};
    EXPECT_EQ(stSRIReadBlock(0, 7, read), kRFOk);
    EXPECT_EQ(platform::Bytes(read, read + 4), (platform::Bytes{0xDE, 0xAD, 0xBE, 0xEF}));
    // The write carries six data bytes: 0x09, block 7 and the four bytes to store. The read
    // carries two: 0x08 and the block.
    EXPECT_EQ(sent(), (std::vector<platform::Bytes>{
                          {0x05, 0x02, 0x00, 0x06, 0x09, 0x07, 0xDE, 0xAD, 0xBE, 0xEF},
                          {0x05, 0x02, 0x00, 0x02, 0x08, 0x07}}));
}

TEST_F(StSriTest, AnAnswerOfOtherThanFourBytesIsATimeout) {
    tag->setBlock(2, {1, 2, 3, 4});
    tag->answerLongReads();
    uint8_t read[4] = {};
    EXPECT_EQ(stSRIReadBlock(0, 2, read), kRFTimeout);
    // The buffer still holds its zeros, so an answer of the wrong length is refused before
    // anything is copied out.
    EXPECT_EQ(platform::Bytes(read, read + 4), platform::Bytes(4, 0));
}

} // namespace
} // namespace payment
