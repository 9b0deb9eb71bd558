/*
 * Checks what the contactless library sends to a FeliCa display tag and how it takes the answers,
 * without hardware or real waiting. A test calls the library; the packet leaves through the
 * rc663Write hook, the fixture hands its card frame to the simulated tag or to a reply scripted by
 * the test, and the answer goes back through rc663DataAvailable before the hook returns. The test
 * then compares return codes, recorded frames and the tag's own state. The hooks belong to the
 * library, not to one object, so each fixture installs its own and removes them at its end.
 */
#include "payment/AudioReaderSDK/contactless/DisplayTagCommands.h"
#include "payment/AudioReaderSDK/contactless/FeliCaCommands.h"
#include "payment/AudioReaderSDK/contactless/RC663Link.h"
#include "payment/AudioReaderSDK/contactless/RFHooks.h"
#include "tools/audio-reader-sim/SimulatedDisplayTag.h"

#include <gmock/gmock.h>

#include <string>

namespace ascsim {
namespace {

using platform::Bytes;
using platform::bytesFromHex;

constexpr std::array<uint8_t, 8> kIdm{0x01, 0x2E, 0x4C, 0x11, 0x22, 0x33, 0x44, 0x55};

// The contactless library on hooks of its own: its controller packets go straight to a display
// tag in the field, and its answers come back as the controller sends them. The tag is detected
// into a slot first, as the controller reports a FeliCa card.
struct DisplayTagCommands : testing::Test {
    DisplayTagCommands() {
        payment::RFHooks hooks;
        hooks.rc663Write = [this](const uint8_t* packet, int length) {
            return controller(Bytes(packet, packet + length));
        };
        hooks.rfSleep = [this](unsigned ms) {
            slept.push_back(ms);
        };
        // Runs in every test of the fixture, so a call that traces bytes fails whichever test it
        // happens in.
        hooks.rfDbgData = [this](const char* label, const uint8_t* data, int length) {
            traces.push_back(label);
            EXPECT_TRUE(data == nullptr && length == 0)
                << "the trace of " << label << " shows data";
        };
        // Each look at the clock moves it one tick, so a wait on the tick count ends without real
        // time.
        hooks.rfGetTickCount = [this] {
            return ++ticks;
        };
        hooks.rfCardDetected = [this](int slot) {
            detected = slot;
        };
        payment::rfSetHooks(std::move(hooks));
        EXPECT_EQ(payment::rc663Init(payment::kRFMaskFelica, 300), 0);
        // The third and fourth bytes are the length, 0x000A = 10: 01 01 and the eight bytes of the
        // IDm.
        Bytes notification{0x84, payment::kRFKindFelica, 0x00, 0x0A, 0x01, 0x01};
        notification.insert(notification.end(), kIdm.begin(), kIdm.end());
        payment::rc663DataAvailable(notification.data(), static_cast<int>(notification.size()));
    }
    // The hooks hold a pointer to this fixture, so they must be gone from the library before its
    // members are.
    ~DisplayTagCommands() override { payment::rfSetHooks({}); }

    // Plays the controller for one packet. A FeliCa packet whose second byte is 0x02 has a card
    // frame behind its four header bytes; other packets get status 0 and no data. The answer's
    // length does not count its own header.
    int controller(const Bytes& packet) {
        Bytes answer{packet[0], 0x00, 0x00, 0x00};
        if (packet[0] == payment::kRFKindFelica && packet[1] == 0x02) {
            const Bytes frame(packet.begin() + 4, packet.end());
            // Recorded before the card is asked, so attempts that get no answer count too.
            frames.push_back(frame);
            auto card = cardAnswer ? cardAnswer(frame) : tag.answer(frame);
            if (!card) {
                answer[1] = 6; // the controller's time-out
            } else {
                answer[2] = static_cast<uint8_t>(card->size() >> 8);
                answer[3] = static_cast<uint8_t>(card->size() & 0xFF);
                answer.insert(answer.end(), card->begin(), card->end());
            }
        }
        payment::rc663DataAvailable(answer.data(), static_cast<int>(answer.size()));
        return 0;
    }

    std::vector<DisplayTagCommand> tagCommands(uint8_t code) const {
        std::vector<DisplayTagCommand> found;
        for (const auto& command : tag.commands()) {
            if (command.code == code) {
                found.push_back(command);
            }
        }
        return found;
    }

    SimulatedDisplayTag tag{kIdm};
    // When set, it answers instead of the simulated tag, which then does not see the frame;
    // nullopt plays a silent card.
    std::function<std::optional<Bytes>(const Bytes&)> cardAnswer;
    std::vector<Bytes> frames;
    std::vector<unsigned> slept;
    std::vector<std::string> traces;
    uint64_t ticks = 0;
    int detected = -1;
};

TEST_F(DisplayTagCommands, ADetectedFeliCaCardHasSixteenByteBlocks) {
    ASSERT_GE(detected, 0);
    const auto slot = payment::rfGetCardSlot(detected);
    ASSERT_TRUE(slot.has_value());
    EXPECT_EQ(slot->type, 11);
    EXPECT_EQ(slot->blockSize, 16);
    EXPECT_EQ(Bytes(slot->identifier.begin(), slot->identifier.begin() + slot->identifierLength),
              Bytes(kIdm.begin(), kIdm.end()));
}

TEST_F(DisplayTagCommands, ARawCommandFramesTheIdmAndAnswersWithoutIt) {
    cardAnswer = [](const Bytes&) {
        // 0E counts all 14 bytes. Without it and the eight of the IDm, five are left for the
        // caller.
        return bytesFromHex("0E 0B 01 2E 4C 11 22 33 44 55 00 00 AA BB");
    };
    Bytes answer;
    ASSERT_EQ(payment::felicaRawCommand(detected, 0x0A, bytesFromHex("01 02 03"), &answer), 0);
    EXPECT_EQ(frames.back(), bytesFromHex("0D 0A 01 2E 4C 11 22 33 44 55 01 02 03"));
    EXPECT_EQ(answer, bytesFromHex("0B 00 00 AA BB")) << "the controller dropped LEN, we the IDm";

    cardAnswer = [](const Bytes&) {
        // The length byte is right for six bytes, but only four of the IDm's eight are there; the
        // code is that of a time-out.
        return bytesFromHex("06 0B 01 2E 4C 11");
    };
    EXPECT_EQ(payment::felicaRawCommand(detected, 0x0A, {}, &answer), -6)
        << "an answer too short for its IDm is no answer";
}

TEST_F(DisplayTagCommands, BlocksAreReadAndWrittenWithoutEncryption) {
    Bytes data(32);
    for (size_t i = 0; i < data.size(); ++i) {
        data[i] = static_cast<uint8_t>(i);
    }
    ASSERT_EQ(payment::felicaWrite(detected, 0x0B00, 5, 2, data), 0);
    EXPECT_EQ(tag.block(0x0B00, 6), Bytes(data.begin() + 16, data.end()));

    int blocks = 2;
    Bytes read;
    ASSERT_EQ(payment::felicaRead(detected, 0x0B00, 5, blocks, &read), 0);
    // Ten bytes of length, command code and IDm are skipped. One service follows, its number high
    // byte first, then the block count and two bytes for each block.
    EXPECT_EQ(Bytes(frames.back().begin() + 10, frames.back().end()),
              bytesFromHex("01 0B 00 02 80 05 80 06"));
    EXPECT_EQ(blocks, 2);
    EXPECT_EQ(read, data);

    tag.setStatusFlags(0x01, 0xA1);
    blocks = 1;
    EXPECT_EQ(payment::felicaRead(detected, 0x0B00, 5, blocks, &read), -20);
    EXPECT_EQ(payment::felicaWrite(detected, 0x0B00, 5, 1, data), -20);
}

TEST_F(DisplayTagCommands, AReadThatTimesOutIsTriedThreeTimes) {
    cardAnswer = [](const Bytes&) {
        return std::nullopt;
    };
    int blocks = 1;
    EXPECT_EQ(payment::felicaRead(detected, 0x0B00, 0, blocks, nullptr), -6);
    EXPECT_EQ(frames.size(), 3u);
}

TEST_F(DisplayTagCommands, SequenceNumbersSkipZeroAndAStatusCommandSendsZero) {
    // The start is read, not assumed. From any start 300 rounds pass 0xFF, so the step from 255 to
    // 1 is checked at least once.
    uint8_t expected = payment::felicaSmartTagSequence();
    for (int i = 0; i < 300; ++i) {
        ASSERT_EQ(payment::felicaSmartTagSaveLayout(detected, 1), 0);
        expected = expected == 0xFF ? 1 : static_cast<uint8_t>(expected + 1);
        ASSERT_EQ(tag.commands().back().sequence, expected) << "command " << i;
    }
    ASSERT_EQ(payment::felicaSmartTagCommand(detected, payment::kDisplayTagStatus, 1, 1,
                                             std::nullopt, 0, {}),
              0);
    EXPECT_EQ(tag.commands().back().sequence, 0);
    EXPECT_EQ(payment::felicaSmartTagSequence(), 0);
    ASSERT_EQ(payment::felicaSmartTagSaveLayout(detected, 1), 0);
    EXPECT_EQ(tag.commands().back().sequence, 1);
}

TEST_F(DisplayTagCommands, AStatusPollTakesTheTagsSequenceNumber) {
    ASSERT_EQ(payment::felicaSmartTagSaveLayout(detected, 4), 0);
    const uint8_t sent = tag.commands().back().sequence;
    // Sets the library's number back to zero; without this it would still equal `sent`, and the
    // check after the wait would prove nothing.
    ASSERT_EQ(payment::felicaSmartTagCommand(detected, payment::kDisplayTagStatus, 1, 1,
                                             std::nullopt, 0, {}),
              0);
    ASSERT_EQ(payment::felicaSmartTagWaitCompletion(detected), 0);
    EXPECT_EQ(payment::felicaSmartTagSequence(), sent);
    EXPECT_EQ(tag.savedLayout(), 4);
    // A poll sends two frames, the status command and then a read, so the command is the last but
    // one.
    EXPECT_EQ(Bytes(frames[frames.size() - 2].begin() + 10, frames[frames.size() - 2].end()),
              bytesFromHex("01 09 00 01 80 00 D0 01 01 00 00 00 00 00 00 00 00 00 00 00 00 00"))
        << "the poll's own status command, sequence byte 0";
}

TEST_F(DisplayTagCommands, AMemoryWriteOf200BytesGoesInTwoFramesAndReadsBackExactly) {
    Bytes data(200);
    for (size_t i = 0; i < data.size(); ++i) {
        data[i] = static_cast<uint8_t>(i * 7 + 3);
    }
    ASSERT_EQ(payment::felicaSmartTagWrite(detected, 0x0120, data), 0);
    const auto writes = tagCommands(payment::kDisplayTagWriteMemory);
    ASSERT_EQ(writes.size(), 2u);
    // Eleven blocks hold 176 bytes, and the other 24 need two. p1 is the number of frames, p2 the
    // place of this one, from 1.
    EXPECT_EQ(writes[0].dataBlocks, 11);
    EXPECT_EQ(writes[0].p1, 2);
    EXPECT_EQ(writes[0].p2, 1);
    EXPECT_EQ(writes[0].parameters, (std::array<uint8_t, 8>{0x01, 0x20, 0x00, 176, 0, 0, 0, 0}));
    EXPECT_EQ(writes[1].dataBlocks, 2);
    EXPECT_EQ(writes[1].p2, 2);
    // 0x0120 + 176 = 0x01D0. The length says 24 although the two blocks hold 32, so padding is not
    // counted as data.
    EXPECT_EQ(writes[1].parameters, (std::array<uint8_t, 8>{0x01, 0xD0, 0x00, 24, 0, 0, 0, 0}));
    EXPECT_EQ(Bytes(tag.memory().begin() + 0x120, tag.memory().begin() + 0x120 + 200), data);

    const size_t framesBefore = frames.size();
    Bytes read;
    // The tag is asked for 32 bytes, the next multiple of 16, and the caller gets 20.
    ASSERT_EQ(payment::felicaSmartTagRead(detected, 0x0120, 20, read), 0);
    EXPECT_EQ(read, Bytes(data.begin(), data.begin() + 20));
    const auto reads = tagCommands(payment::kDisplayTagReadMemory);
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(reads[0].parameters, (std::array<uint8_t, 8>{0x01, 0x20, 0x00, 32, 0, 0, 0, 0}));
    ASSERT_EQ(frames.size(), framesBefore + 2) << "the command, then one read";
    // Length, command code, IDm, service count and service number come before the block count: 1 +
    // 1 + 8 + 1 + 2 = 13.
    EXPECT_EQ(frames.back()[13], 3) << "the status block and two data blocks";
}

TEST_F(DisplayTagCommands, AFullScreenBitmapGoesInFourteenFrames) {
    // 25 bytes a row make 2400 for the picture: 13 frames of 176 bytes and one of 112. The 256
    // bytes behind it are not sent.
    Bytes bitmap(25 * 96 + 256, 0);
    for (int row = 0; row < 96; row += 2) {
        bitmap[static_cast<size_t>(row * 25)] = 0x80; // column 0 of every second row
    }
    ASSERT_EQ(payment::felicaSmartTagDrawImage(detected, 0, 0, 200, 96, 0, 0, bitmap), 0);
    const auto draws = tagCommands(payment::kDisplayTagDraw);
    ASSERT_EQ(draws.size(), 14u);
    for (size_t k = 0; k < draws.size(); ++k) {
        EXPECT_EQ(draws[k].dataBlocks, k < 13 ? 11 : 7);
        EXPECT_EQ(draws[k].p1, 14);
        EXPECT_EQ(draws[k].p2, k + 1);
    }
    EXPECT_EQ(draws[0].parameters, (std::array<uint8_t, 8>{1, 1, 0, 0, 25, 0, 0, 3}));
    EXPECT_TRUE(tag.pixel(0, 0));
    EXPECT_FALSE(tag.pixel(0, 1));
    // Row 94 starts at byte 2350, past the 2288 bytes of the first 13 frames, so this pixel
    // arrived in the last one.
    EXPECT_TRUE(tag.pixel(0, 94));
    EXPECT_EQ(tag.blackPixels(), 48);
}

TEST_F(DisplayTagCommands, ABitmapOffTheByteGridCarriesItsPads) {
    Bytes bitmap(2 * 4 + 256, 0);
    std::fill_n(bitmap.begin(), 2 * 4, 0xFF);
    ASSERT_EQ(payment::felicaSmartTagDrawImage(detected, 3, 10, 16, 4, 2, 5, bitmap), 0);
    const auto draws = tagCommands(payment::kDisplayTagDraw);
    ASSERT_EQ(draws.size(), 1u);
    // Row 10 goes out as 11, counted from 1. Pads of three and five pixels fill whole bytes: 3 +
    // 16 + 5 = 24.
    EXPECT_EQ(draws[0].parameters, (std::array<uint8_t, 8>{1, 11, 3, 5, 2, 2, 5, 3}));
    EXPECT_FALSE(tag.pixel(2, 10));
    EXPECT_TRUE(tag.pixel(3, 10));
    EXPECT_TRUE(tag.pixel(18, 13));
    EXPECT_FALSE(tag.pixel(19, 13));
    EXPECT_EQ(tag.blackPixels(), 16 * 4);
}

TEST_F(DisplayTagCommands, WaitingOnABusyTagGivesUpAfterElevenPolls) {
    // Three busy answers and a finished one make four status reads, with a sleep after each busy
    // one and none at the end.
    tag.setBusyPolls(3);
    EXPECT_EQ(payment::felicaSmartTagWaitCompletion(detected), 0);
    EXPECT_EQ(tag.statusReads(), 4);
    EXPECT_EQ(slept, (std::vector<unsigned>{100, 100, 100}));

    tag.setForcedState(0xF2);
    EXPECT_EQ(payment::felicaSmartTagWaitCompletion(detected), -20);
    EXPECT_EQ(tag.statusReads(), 4 + 11);
    EXPECT_EQ(payment::felicaSmartTagClearScreen(detected), 0) << "clearing accepts a busy tag";
}

TEST_F(DisplayTagCommands, TheBatteryStatusIsReadInAnyState) {
    tag.setBattery(0x02);
    tag.setForcedState(0x33);
    int status = -1;
    EXPECT_EQ(payment::felicaSmartTagGetBatteryStatus(detected, status), 0);
    EXPECT_EQ(status, 2);
    EXPECT_EQ(payment::felicaSmartTagWaitCompletion(detected), -20) << "a failed state fails";
}

TEST_F(DisplayTagCommands, TracesNameTheirStepsOnly) {
    const Bytes data(16, 0x5A);
    ASSERT_EQ(payment::felicaSmartTagWrite(detected, 0, data), 0);
    int blocks = 1;
    ASSERT_EQ(payment::felicaRead(detected, 0x0B00, 0, blocks, nullptr), 0);
    EXPECT_THAT(traces, testing::Contains("FW"));
    EXPECT_THAT(traces, testing::Contains("FR"));
}

TEST_F(DisplayTagCommands, MoreThanElevenBlocksInOneCommandAreRefused) {
    // The data does fit 12 blocks, so the count alone is refused, before a frame goes out.
    EXPECT_EQ(payment::felicaSmartTagCommand(detected, payment::kDisplayTagWriteMemory, 1, 1,
                                             std::nullopt, 12, Bytes(12 * 16)),
              -9);
    EXPECT_TRUE(frames.empty());
}

} // namespace
} // namespace ascsim
