/*
 * Checks two small reply records read from raw bytes, and the function that builds a message in
 * the layout the first of them reads. Both keep their byte field optional, so that "nothing was
 * received" differs from "received, but empty". `MessageResponse` is made by a static `parse` or a
 * constructor, while `EMVChecksumResponse` is filled in place by its own `parse`.
 */
#include "payment/AudioReaderSDK/EMVChecksumResponse.h"
#include "payment/AudioReaderSDK/MessageResponse.h"

#include <gtest/gtest.h>

namespace payment {
namespace {

using platform::Bytes;
using platform::bytesFromHex;

TEST(MessageResponseTest, ReadsTheCidTheReservedByteAndTheDataItsLengthCounts) {
    // The header is the cid, the reserved byte and a two-byte length. 00 04 takes the next four
    // bytes and leaves EE EE.
    auto record = MessageResponse::parse(bytesFromHex("05 01 00 04 00 00 03 10 EE EE"));
    ASSERT_TRUE(record);
    EXPECT_EQ(record->cid(), 5);
    EXPECT_EQ(record->reserved(), 1);
    EXPECT_EQ(record->data(), bytesFromHex("00 00 03 10")) << "bytes after the data are not read";

    const MessageResponse noData(bytesFromHex("0A 00 00 00"));
    EXPECT_EQ(noData.cid(), 10);
    EXPECT_EQ(noData.data(), Bytes{}) << "a reply without data has empty, not missing, data";
}

// Nothing and no bytes are the empty record; bytes that do not fit the layout are refused by
// `parse` and give the empty record through the constructor, never a read past the bytes.
TEST(MessageResponseTest, BytesThatDoNotFitTheLayoutGiveTheEmptyRecord) {
    ASSERT_TRUE(MessageResponse::parse({}));
    EXPECT_FALSE(MessageResponse::parse({})->data());
    // The first two are shorter than the header, and the third promises a byte that is not there.
    // In the last, 01 00 means 256 with three bytes present; read in the wrong order it would be 1
    // and pass.
    for (const char* hex : {"05", "05 00 00", "05 00 00 01", "05 00 01 00 AA AA AA"}) {
        SCOPED_TRACE(hex);
        EXPECT_FALSE(MessageResponse::parse(bytesFromHex(hex)));
        const MessageResponse record(bytesFromHex(hex));
        EXPECT_EQ(record.cid(), 0);
        EXPECT_EQ(record.reserved(), 0);
        EXPECT_FALSE(record.data());
    }
    const MessageResponse none(std::nullopt);
    EXPECT_EQ(none.cid(), 0);
    EXPECT_FALSE(none.data());
}

TEST(MessageResponseTest, CidMessagesCarryTheirDataLengthMostSignificantByteFirst) {
    EXPECT_EQ(cidMessage(5, {}), bytesFromHex("05 00 00 00"));
    EXPECT_EQ(cidMessage(9, bytesFromHex("00 00 09 C4")), bytesFromHex("09 00 00 04 00 00 09 C4"));
    const Bytes long300(300, 0x5A);
    const Bytes message = cidMessage(0x30, long300);
    // 300 is 0x012C, so both length bytes are in use and a swapped order would show.
    EXPECT_EQ(Bytes(message.begin(), message.begin() + 4), bytesFromHex("30 00 01 2C"));
    EXPECT_EQ(MessageResponse(message).data(), long300);
}

TEST(EMVChecksumResponseTest, ResultFromTheFirstTwoBytesAndTheChecksumAfterThem) {
    EMVChecksumResponse response;
    ASSERT_TRUE(response.parse(bytesFromHex("01 02 DE AD BE EF")));
    EXPECT_EQ(response.result(), 0x0102);
    EXPECT_EQ(response.checksum(), bytesFromHex("DE AD BE EF"));

    EMVChecksumResponse bare;
    ASSERT_TRUE(bare.parse(bytesFromHex("00 00")));
    // Two bytes are a full result with nothing after it, so the checksum is present and empty.
    EXPECT_EQ(bare.checksum(), Bytes{});
}

TEST(EMVChecksumResponseTest, NoBytesLeaveItUnsetAndOneByteIsRefused) {
    EMVChecksumResponse response;
    EXPECT_TRUE(response.parse({}));
    // The same object is used after the empty parse; the refused byte must leave it unset, not
    // half filled.
    EXPECT_FALSE(response.parse(bytesFromHex("01")));
    EXPECT_EQ(response.result(), 0);
    EXPECT_FALSE(response.checksum());
}

} // namespace
} // namespace payment
