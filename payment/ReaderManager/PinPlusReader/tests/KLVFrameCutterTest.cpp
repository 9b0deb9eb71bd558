#include "payment/ReaderManager/PinPlusReader/KLVFrameCutter.h"

#include <gtest/gtest.h>

using namespace payment;
using platform::Bytes;
using platform::bytesFromHex;

namespace {

const Bytes nack = bytesFromHex("02 00 04 05 80 01 FF F8 A2 16 03");

Bytes protectedFrame(size_t payloadLength) {
    Bytes body{static_cast<uint8_t>(0x80 | payloadLength >> 8),
               static_cast<uint8_t>(payloadLength & 0xFF), 0x07, 0x5A};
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
