/*
 * Feeds bytes to a KLVFrameCutter with append() and takes them back with takeFrame(), one piece
 * per call. The cutter uses the length behind the STX to find where a frame ends, returns nothing
 * while bytes are missing, and hands over damaged pieces marked invalid instead of dropping them.
 * Its buffer lasts between calls, so the tests also check bufferedByteCount() to see what is left
 * behind.
 */
#include "payment/ReaderManager/PinPlusReader/KLVFrameCutter.h"

#include <gtest/gtest.h>

using namespace payment;
using platform::Bytes;
using platform::bytesFromHex;

namespace {

// A complete plain frame of 11 bytes: length 4 plus 7 bytes around the payload. The corruption
// tests change it by index: 2 is the low length byte, 3 the sequence number, 8 the first CRC byte
// and 10 the end byte.
const Bytes nack = bytesFromHex("02 00 04 05 80 01 FF F8 A2 16 03");

Bytes protectedFrame(size_t payloadLength) {
    // The shift binds before the OR, so the upper length bits land beside the 0x80 flag. Lengths
    // must stay below 0x4000 to keep clear of the flag bits.
    Bytes body{static_cast<uint8_t>(0x80 | payloadLength >> 8),
               static_cast<uint8_t>(payloadLength & 0xFF), 0x07, 0x5A};
    // Four bytes more than the payload length, for the trailer that a protected body must have.
    for (size_t i = 0; i < payloadLength + 4; ++i) {
        body.push_back(static_cast<uint8_t>(0xA0 + i));
    }
    auto frame = KLVFramedCommand::commandWithDataIncludingHeader(
        KLVCommand::commandWithData(body, KLVDirectionResponse));
    return *frame->framedData();
}

Bytes joined(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

} // namespace

TEST(KLVFrameCutterTest, TakesWholeFramesOfBothLengths) {
    KLVFrameCutter cutter;
    cutter.append(joined({nack, protectedFrame(0), protectedFrame(3)}));

    auto first = cutter.takeFrame();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->data(), nack);
    EXPECT_TRUE(first->isValid());

    auto empty = cutter.takeFrame();
    ASSERT_TRUE(empty && empty->command());
    // An empty payload still costs 12 bytes in a protected frame; three payload bytes make the
    // next one 15.
    EXPECT_EQ(empty->data()->size(), 12u);
    EXPECT_TRUE(empty->isValid());
    EXPECT_TRUE(empty->command()->isProtected());
    EXPECT_EQ(empty->command()->payloadData()->length(), 0u);
    EXPECT_EQ(empty->command()->randomValue(), 0x5A);

    auto three = cutter.takeFrame();
    ASSERT_TRUE(three);
    EXPECT_EQ(three->data()->size(), 15u);
    EXPECT_TRUE(three->isValid());
    EXPECT_EQ(cutter.bufferedByteCount(), 0u);
    EXPECT_FALSE(cutter.takeFrame());
}

TEST(KLVFrameCutterTest, TruncatedFrameWaitsForTheRest) {
    KLVFrameCutter cutter;
    // Cuts the frame at every position from 0 to 10. A take that finds too little must leave the
    // buffer as it was, or the second half could not complete the frame.
    for (size_t cut = 0; cut < nack.size(); ++cut) {
        cutter.clear();
        cutter.append(Bytes(nack.begin(), nack.begin() + static_cast<long>(cut)));
        EXPECT_FALSE(cutter.takeFrame()) << cut;
        EXPECT_EQ(cutter.bufferedByteCount(), cut);
        cutter.append(Bytes(nack.begin() + static_cast<long>(cut), nack.end()));
        auto frame = cutter.takeFrame();
        ASSERT_TRUE(frame) << cut;
        EXPECT_TRUE(frame->isValid());
    }
}

TEST(KLVFrameCutterTest, GarbageBeforeSTXIsTakenAloneAndReportedInvalid) {
    KLVFrameCutter cutter;
    cutter.append(joined({bytesFromHex("FF 00 13"), nack}));
    auto garbage = cutter.takeFrame();
    ASSERT_TRUE(garbage);
    EXPECT_FALSE(garbage->isValid());
    EXPECT_FALSE(garbage->hasValidFraming());
    EXPECT_EQ(garbage->data(), bytesFromHex("FF 00 13"));
    auto frame = cutter.takeFrame();
    ASSERT_TRUE(frame);
    EXPECT_TRUE(frame->isValid());

    // Garbage does not wait for an STX to follow: a lone FF is handed over at once.
    cutter.append(bytesFromHex("FF"));
    auto lone = cutter.takeFrame();
    ASSERT_TRUE(lone);
    EXPECT_FALSE(lone->isValid());
    EXPECT_EQ(cutter.bufferedByteCount(), 0u);
}

TEST(KLVFrameCutterTest, BadEndOrCRCIsReportedAndTheNextFrameStillCuts) {
    // The three damaged copies keep their length bytes, so the cuts still fall on the right
    // boundaries and the intact frame behind them comes out whole.
    Bytes badEnd = nack;
    badEnd[10] = 0x04;
    Bytes badCRC = nack;
    badCRC[8] ^= 0x01;
    // The CRC covers the sequence number, so changing 05 to 06 no longer fits the stored A2 16.
    Bytes badSequence = nack;
    badSequence[3] = 0x06;

    KLVFrameCutter cutter;
    cutter.append(joined({badEnd, badCRC, badSequence, nack}));
    auto first = cutter.takeFrame();
    EXPECT_FALSE(first->hasValidFraming());
    EXPECT_TRUE(first->hasValidCRC());
    auto second = cutter.takeFrame();
    EXPECT_TRUE(second->hasValidFraming());
    EXPECT_FALSE(second->hasValidCRC());
    EXPECT_FALSE(cutter.takeFrame()->isValid());
    EXPECT_TRUE(cutter.takeFrame()->isValid());
    EXPECT_EQ(cutter.bufferedByteCount(), 0u);
}

TEST(KLVFrameCutterTest, CorruptedLengthTakesTheBytesItNames) {
    Bytes longer = nack;
    // Length 5 asks for 5 + 7 = 12 bytes, one more than the frame has, so the cut swallows the STX
    // of the next frame.
    longer[2] = 0x05;
    KLVFrameCutter cutter;
    cutter.append(joined({longer, nack}));
    auto frame = cutter.takeFrame();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->data()->size(), 12u);
    EXPECT_FALSE(frame->isValid());
    // The frame behind it lost its STX: its rest goes as one invalid piece.
    auto rest = cutter.takeFrame();
    ASSERT_TRUE(rest);
    EXPECT_EQ(rest->data()->size(), nack.size() - 1);
    EXPECT_FALSE(rest->isValid());
    EXPECT_EQ(cutter.bufferedByteCount(), 0u);
}

TEST(KLVFrameCutterTest, CorruptedLengthWaitsForTheBytesItNames) {
    Bytes longer = nack;
    // Length 0x40 is 64 and asks for 71 bytes, but only 22 are buffered. The cutter waits for the
    // rest, and the intact second frame waits with it.
    longer[2] = 0x40;
    KLVFrameCutter cutter;
    cutter.append(joined({longer, nack}));
    EXPECT_FALSE(cutter.takeFrame());
    EXPECT_EQ(cutter.bufferedByteCount(), 2 * nack.size());
}
