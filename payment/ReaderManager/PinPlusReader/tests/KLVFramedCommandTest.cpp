/*
 * Compares whole frames byte for byte, so a change in header, byte order, CRC or end byte shows up
 * here. Commands are built by KLVCommand and wrapped by KLVFramedCommand; the last test goes the
 * other way, from a frame to a typed payload.
 */
#include "payment/ReaderManager/PinPlusReader/KLVFramedCommand.h"
#include "payment/ReaderManager/PinPlusReader/CRC16.h"
#include "payment/ReaderManager/PinPlusReader/KLVCommandPayloadRequest.h"
#include "payment/ReaderManager/PinPlusReader/KLVCommandPayloadResponse.h"

#include <gtest/gtest.h>

using namespace payment;
using platform::Bytes;
using platform::bytesFromHex;

namespace {

// Falls back to empty bytes when framing fails, so a test reports a mismatch instead of reading a
// missing value.
Bytes framed(const std::shared_ptr<KLVCommand>& command) {
    auto frame = KLVFramedCommand::commandWithDataIncludingHeader(command);
    return frame ? frame->framedData().value_or(Bytes{}) : Bytes{};
}

} // namespace

TEST(CRC16Test, GivesTheCheckValueAndZeroForNothing) {
    EXPECT_EQ(calculateCRC16(platform::bytesOf("123456789")), 0x31C3);
    EXPECT_EQ(calculateCRC16(Bytes{}), 0);
}

TEST(KLVFramedCommandTest, AcknowledgementFramesAreExact) {
    EXPECT_EQ(framed(KLVCommand::ackCommandWithSequenceNumber(5)),
              bytesFromHex("02 00 04 05 80 01 00 00 CF FE 03"));
    EXPECT_EQ(framed(KLVCommand::nackCommandWithSequenceNumber(5)),
              bytesFromHex("02 00 04 05 80 01 FF F8 A2 16 03"));
}

TEST(KLVFramedCommandTest, DeviceInformationRequestIsExact) {
    auto command = KLVCommand::commandWithPayload(
        KLVCommandPayloadRequest::payloadDataWithCommandID(1, 1, {0xCC}));
    command->setSequenceNumber(1);
    // Length 3 counts module 01, command 01 and the data byte CC, but not the sequence number.
    EXPECT_EQ(framed(command), bytesFromHex("02 00 03 01 01 01 CC 84 A7 03"));
}

TEST(KLVFramedCommandTest, ReceivedFrameGivesItsCommand) {
    auto frame = KLVFramedCommand::commandWithFramedData(
        bytesFromHex("02 00 04 05 80 01 FF F8 A2 16 03"), KLVDirectionResponse);
    ASSERT_TRUE(frame && frame->command());
    EXPECT_TRUE(frame->isValid());
    // The CRC is stored high byte first: A2 16 reads as 0xA216.
    EXPECT_EQ(frame->crc(), 0xA216);
    EXPECT_EQ(frame->command()->sequenceNumber(), 5);
    auto payload =
        std::dynamic_pointer_cast<KLVCommandPayloadResponse>(frame->command()->payloadData());
    ASSERT_TRUE(payload);
    EXPECT_TRUE(payload->isLinkStatus());
    // Both answers are link statuses; FF F8 is not an acknowledgement, whereas the ack frame above
    // carries 00 00.
    EXPECT_FALSE(payload->isAcknowledgement());
    EXPECT_EQ(payload->status(), 0xFFF8);
}
