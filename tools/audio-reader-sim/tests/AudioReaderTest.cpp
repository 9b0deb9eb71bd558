/*
 * Drives the simulated reader at frame level, with command bytes in and reply frames out, and no
 * audio. Commands and expected replies are built with the payment code's own frame builders, so
 * the reader is held to the framing the host uses. The fixture wakes the reader first; the wake
 * test starts with a sleeping one.
 */
#include "tools/audio-reader-sim/AudioReader.h"
#include "payment/AudioReaderSDK/ASCFrame.h"

#include <gtest/gtest.h>

namespace ascsim {
namespace {

using platform::Bytes;
using platform::bytesFromHex;

// The top bit of the first argument is the toggle: 0x81 is type 1 with the toggle set, 0x01 the
// same type without it.
Bytes command(uint8_t typeAndToggle, uint8_t sub, const Bytes& data = {}) {
    return payment::buildCommandFrame(typeAndToggle, sub, data.data(), data.size()).value();
}

struct AwakeReader : testing::Test {
    AwakeReader() { reader.wake(); }
    AudioReader reader;
};

TEST(AudioReaderWake, SleepsUntilTheToneThenGreetsOnce) {
    AudioReader reader;
    EXPECT_TRUE(reader.receive(command(0x81, 0x04)).empty());
    EXPECT_EQ(reader.wake(), std::vector<Bytes>{bytesFromHex("AC 11")});
    EXPECT_TRUE(reader.wake().empty());
    // The command sent to the sleeping reader got no answer but is still recorded.
    EXPECT_EQ(reader.commands().size(), 1u);
}

TEST_F(AwakeReader, AnswersBatteryInAnyChunkingPastGarbageAndKeepAlive) {
    // These five bytes come ahead of the frame and must neither be answered nor swallow its start.
    Bytes heard = bytesFromHex("00 00 AC 05 17");
    const Bytes frame = command(0x81, 0x04);
    heard.insert(heard.end(), frame.begin(), frame.end());
    std::vector<Bytes> out;
    for (uint8_t byte : heard) {
        for (auto& f : reader.receive({byte})) {
            out.push_back(f);
        }
    }
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0], payment::buildResponseFrame(0, bytesFromHex("03 07 55 01 00")));
    ASSERT_EQ(reader.commands().size(), 1u);
    EXPECT_TRUE(reader.commands()[0].toggle);
    EXPECT_EQ(reader.commands()[0].type, 1);
}

TEST_F(AwakeReader, IdentificationEndsWithZeroAndVersionDigits) {
    auto out = reader.receive(command(0x01, 0x01));
    ASSERT_EQ(out.size(), 1u);
    const Bytes data = bytesFromHex("53 43 52 2D 41 20 61 75 64 69 6F 20 72 65 61 64 65 72"
                                    "00 01 03 09 01");
    EXPECT_EQ(out[0], payment::buildResponseFrame(0, data));
}

TEST_F(AwakeReader, KnobsSilenceRefuseAndCorrupt) {
    reader.setKnobs({.silentCommands = 1});
    EXPECT_TRUE(reader.receive(command(0x81, 0x04)).empty());
    reader.setKnobs({.statusCommands = 1, .status = 7});
    EXPECT_EQ(reader.receive(command(0x81, 0x04)),
              std::vector<Bytes>{payment::buildResponseFrame(7, {})});
    reader.setKnobs({.corruptChecksums = 1});
    auto corrupt = reader.receive(command(0x01, 0x04));
    ASSERT_EQ(corrupt.size(), 1u);
    Bytes good = payment::buildResponseFrame(0, bytesFromHex("03 07 55 01 00"));
    EXPECT_NE(corrupt[0], good);
    // Inverting the last byte of the good frame gives the corrupt one, so the knob touches the
    // checksum and leaves the rest.
    good.back() ^= 0xFF;
    EXPECT_EQ(corrupt[0], good);
    EXPECT_EQ(reader.receive(command(0x81, 0x04)).size(), 1u);
}

TEST_F(AwakeReader, BrokenChecksumIsRecordedNotAnswered) {
    Bytes frame = command(0x81, 0x04);
    frame.back() ^= 0x01;
    EXPECT_TRUE(reader.receive(frame).empty());
    ASSERT_EQ(reader.commands().size(), 1u);
    EXPECT_FALSE(reader.commands()[0].checksumValid);
}

TEST_F(AwakeReader, PowerOffIsNotAnsweredAndSleeps) {
    EXPECT_TRUE(reader.receive(command(0x81, 0x03)).empty());
    EXPECT_FALSE(reader.isAwake());
}

TEST_F(AwakeReader, CustomDataIsStoredPerAddress) {
    Bytes block = bytesFromHex("01 02 11 22 33 44 55");
    // 130 bytes are the two address bytes and 128 of data; the read gives back the 128 without the
    // address, zero padding included. A write of three bytes is refused with status 4.
    block.resize(130, 0x00);
    EXPECT_EQ(reader.receive(command(0x81, 0x10, block)),
              std::vector<Bytes>{payment::buildResponseFrame(0, {})});
    Bytes stored(block.begin() + 2, block.end());
    EXPECT_EQ(reader.receive(command(0x01, 0x11, bytesFromHex("01 02"))),
              std::vector<Bytes>{payment::buildResponseFrame(0, stored)});
    EXPECT_EQ(reader.receive(command(0x81, 0x10, bytesFromHex("01 02 11"))),
              std::vector<Bytes>{payment::buildResponseFrame(4, {})});
}

TEST_F(AwakeReader, UnknownCommandsGetTheirStatus) {
    // 0x89 is type 9, which is unknown and gets status 2; a known type with an unknown sub-command
    // gets 3.
    EXPECT_EQ(reader.receive(command(0x89, 0x01)),
              std::vector<Bytes>{payment::buildResponseFrame(2, {})});
    EXPECT_EQ(reader.receive(command(0x01, 0x77)),
              std::vector<Bytes>{payment::buildResponseFrame(3, {})});
}

} // namespace
} // namespace ascsim
