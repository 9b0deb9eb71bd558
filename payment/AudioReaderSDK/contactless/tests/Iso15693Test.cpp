/*
 * Runs the ISO 15693 commands against a simulated tag and compares the frames sent byte for byte.
 * insert puts a tag in slot 0, frames returns what was sent since it was last called, and frame
 * builds the expected request. Calling frames and ignoring the result therefore clears earlier
 * traffic, which the tests rely on before an exact comparison. Setup options and failReadsOf make
 * the tag refuse or stay silent, so the retry and read-back paths are covered too.
 */
#include "payment/AudioReaderSDK/contactless/Iso15693.h"
#include "payment/AudioReaderSDK/contactless/tests/ControllerFixture.h"
#include "tools/audio-reader-sim/SimulatedIso15693Tag.h"

namespace payment {
namespace {

using ascsim::SimulatedIso15693Tag;

// In the order in which it is sent, lowest byte first, so the fixed 0xE0 comes last.
const platform::Bytes kUid{0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0xE0};

class Iso15693Test : public ControllerFixture {
protected:
    // A failed ASSERT leaves only this helper; the calling test carries on.
    void insert(SimulatedIso15693Tag::Setup setup) {
        tag = std::make_shared<SimulatedIso15693Tag>(std::move(setup));
        ASSERT_EQ(arrive(tag), 0);
    }

    // The frames sent since the last call, without their packet header.
    std::vector<platform::Bytes> frames() {
        std::vector<platform::Bytes> result;
        for (const auto& packet : sent()) {
            result.push_back(frameOf(packet));
        }
        return result;
    }

    // An addressed request: flags, command, the eight identifier bytes, then parameters. For
    // example, frame(0x22, 0x20, {0x01}) is 22 20, the identifier, 01.
    static platform::Bytes frame(uint8_t flags, uint8_t command, platform::Bytes parameters) {
        platform::Bytes bytes;
        bytes.reserve(2 + kUid.size() + parameters.size());
        bytes.push_back(flags);
        bytes.push_back(command);
        bytes.insert(bytes.end(), kUid.begin(), kUid.end());
        bytes.insert(bytes.end(), parameters.begin(), parameters.end());
        return bytes;
    }

    std::shared_ptr<SimulatedIso15693Tag> tag;
};

TEST_F(Iso15693Test, SystemInformationGivesTheBlockLayout) {
    struct Case {
        const char* what;
        platform::Bytes uid;
        uint8_t flags;
        int blockCount, blockSize;
        bool asked;
        int expectedBlocks, expectedSize, expectedDsfid, expectedAfi;
    };
    // The flags say which fields the tag's answer contains: 0x07 has DSFID, AFI and block layout,
    // 0x0C has layout and IC reference. Without a layout the slot keeps 0 blocks but a block size
    // of 4. The last tag is recognised by its identifier and not asked at all, so its size stays 0
    // as well.
    const Case cases[] = {
        {"every field", kUid, 0x07, 28, 4, true, 28, 4, 0x11, 0x22},
        {"no field", kUid, 0x00, 28, 4, true, 0, 4, 0, 0},
        {"large blocks and IC reference", kUid, 0x0C, 256, 32, true, 256, 32, 0, 0},
        {"manufacturer 0x16 product 0x20",
         {0x01, 0x02, 0x03, 0x04, 0x05, 0x20, 0x16, 0xE0},
         0x07,
         28,
         4,
         false,
         0,
         0,
         0,
         0},
    };
    for (const auto& c : cases) {
        SimulatedIso15693Tag::Setup setup;
        setup.uid = c.uid;
        setup.informationFlags = c.flags;
        setup.blockCount = c.blockCount;
        setup.blockSize = c.blockSize;
        insert(setup);
        auto slot = rfGetCardSlot(0);
        EXPECT_EQ(slot->nBlocks, c.expectedBlocks) << c.what;
        EXPECT_EQ(slot->blockSize, c.expectedSize) << c.what;
        EXPECT_EQ(slot->DSFID, c.expectedDsfid) << c.what;
        EXPECT_EQ(slot->AFI, c.expectedAfi) << c.what;
        EXPECT_STREQ(rfGetCardTypeName(0), "ISO 15693");
        auto sentFrames = frames();
        // The first frame belongs to the detection itself; the second is the request for system
        // information.
        EXPECT_EQ(sentFrames.size(), c.asked ? 2u : 1u) << c.what;
        if (c.asked) {
            platform::Bytes request{0x22, 0x2B};
            request.insert(request.end(), c.uid.begin(), c.uid.end());
            EXPECT_EQ(sentFrames.back(), request);
        }
        // The slot has to be free again, because insert expects the next tag in slot 0.
        controller.cardLeaves(tag);
        rc663::resetLibraryState();
    }
}

TEST_F(Iso15693Test, SystemInformationShorterThanItsFlagsSayIsRefused) {
    insert({});
    // The first answer ends before the flags. The second promises a layout with 0x07 but stops
    // after the block count, 0x1B (28 less one), without the block size.
    const platform::Bytes answers[] = {
        {0x00},
        {0x00, 0x07, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0xE0, 0x11, 0x22, 0x1B},
    };
    for (const auto& answer : answers) {
        scriptedAnswer = ascsim::controllerPacket(3, 0, answer);
        EXPECT_EQ(iso15GetSystemInformation(0), kRFTimeout);
        // The count found at detection survives, so a refused answer does not overwrite the slot.
        EXPECT_EQ(rfGetCardSlot(0)->nBlocks, 28);
    }
}

TEST_F(Iso15693Test, ReadsBlocksAndStopsAtAFailedOne) {
    insert({});
    for (int block = 0; block < 4; ++block) {
        // Each block gets its own value, 0xA1 for block 1, so data from a wrong block would show.
        tag->setBlock(block, platform::Bytes(4, static_cast<uint8_t>(0xA0 + block)));
    }
    uint8_t output[16] = {};
    // The count goes in as blocks wanted and comes back as blocks transferred.
    int count = 2;
    frames();
    EXPECT_EQ(iso15Read(0, 1, &count, output), kRFOk);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(platform::Bytes(output, output + 8),
              (platform::Bytes{0xA1, 0xA1, 0xA1, 0xA1, 0xA2, 0xA2, 0xA2, 0xA2}));
    EXPECT_EQ(frames(),
              (std::vector<platform::Bytes>{frame(0x22, 0x20, {0x01}), frame(0x22, 0x20, {0x02})}));

    // Blocks 0 and 1 succeed and block 2 fails, so the count of 4 comes back as 2, block 3 is not
    // requested, and the second half of output stays zero.
    tag->failReadsOf(2);
    count = 4;
    std::fill(std::begin(output), std::end(output), 0);
    EXPECT_EQ(iso15Read(0, 0, &count, output), kRFTimeout);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(frames().size(), 3u); // blocks 0, 1 and the failed 2, never re-read
    EXPECT_EQ(platform::Bytes(output + 8, output + 16), platform::Bytes(8, 0));
}

TEST_F(Iso15693Test, AWriteRefusedWithoutTheOptionFlagIsRetriedWithIt) {
    SimulatedIso15693Tag::Setup setup;
    setup.writesNeedOption = true;
    insert(setup);
    frames();
    const uint8_t data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    int count = 2;
    EXPECT_EQ(iso15Write(0, 3, &count, data), kRFOk);
    EXPECT_EQ(count, 2);
    // Block 3 is refused with flags 0x22 and repeated with 0x62, which adds the option bit 0x40.
    // Block 4 goes out with 0x62 at once, because the slot's optionFlag remembers the outcome:
    // three frames for two blocks.
    EXPECT_EQ(frames(), (std::vector<platform::Bytes>{frame(0x22, 0x21, {0x03, 1, 2, 3, 4}),
                                                      frame(0x62, 0x21, {0x03, 1, 2, 3, 4}),
                                                      frame(0x62, 0x21, {0x04, 5, 6, 7, 8})}));
    EXPECT_EQ(tag->block(4), (platform::Bytes{5, 6, 7, 8}));
    EXPECT_EQ(rfGetCardSlot(0)->optionFlag & 1, 1);
}

TEST_F(Iso15693Test, AnUnansweredOptionWriteIsCheckedByReadingTheBlockBack) {
    SimulatedIso15693Tag::Setup setup;
    setup.writesNeedOption = true;
    // The tag does not answer writes that carry the option flag, so success can only be learned by
    // reading the block.
    setup.silentOptionWrites = true;
    insert(setup);
    const uint8_t data[4] = {9, 8, 7, 6};
    int count = 1;
    EXPECT_EQ(iso15Write(0, 5, &count, data), kRFOk);
    EXPECT_EQ(count, 1);
    auto sentFrames = frames();
    ASSERT_GE(sentFrames.size(), 3u);
    // The last frame is the read of block 5, sent after the unanswered write.
    EXPECT_EQ(sentFrames.back(), frame(0x22, 0x20, {0x05}));

    // With the read-back failing as well, the write cannot be confirmed and is not counted.
    tag->failReadsOf(6);
    count = 1;
    EXPECT_EQ(iso15Write(0, 6, &count, data), kRFTimeout);
    EXPECT_EQ(count, 0);
}

TEST_F(Iso15693Test, AfiDsfidLocksAndSecurityStatus) {
    insert({});
    frames();
    EXPECT_EQ(iso15WriteAFI(0, 0x5A), kRFOk);
    EXPECT_EQ(iso15WriteDSFID(0, 0xA5), kRFOk);
    EXPECT_EQ(iso15LockBlock(0, 5), kRFOk);
    EXPECT_EQ(iso15LockAFI(0), kRFOk);
    EXPECT_EQ(iso15LockDSFID(0), kRFOk);
    uint8_t status[kRFReplyCapacity] = {};
    // Success gives the number of blocks, not kRFOk. The second status is 1 because block 5 was
    // locked above.
    EXPECT_EQ(iso15GetBlocksSecurityStatus(0, 4, 4, status), 4);
    EXPECT_EQ(platform::Bytes(status, status + 4), (platform::Bytes{0, 1, 0, 0}));
    // The last request starts at block 4 and carries the number of blocks less one, 0x03 for four.
    EXPECT_EQ(frames(),
              (std::vector<platform::Bytes>{
                  frame(0x22, 0x27, {0x5A}), frame(0x22, 0x29, {0xA5}), frame(0x22, 0x22, {0x05}),
                  frame(0x22, 0x28, {}), frame(0x22, 0x2A, {}), frame(0x22, 0x2C, {0x04, 0x03})}));
    // A successful write also updates the slot's own copy, without asking the tag again.
    EXPECT_EQ(rfGetCardSlot(0)->AFI, 0x5A);
    EXPECT_EQ(rfGetCardSlot(0)->DSFID, 0xA5);
    EXPECT_EQ(tag->afi(), 0x5A);
}

} // namespace
} // namespace payment
