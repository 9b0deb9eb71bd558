/*
 * Parses raw message bodies with KLVCommand::commandWithData and checks what the resulting command
 * gives back. A body starts with a two-byte header word and a sequence number; the top bit of the
 * word marks a protected body, which adds a random value before the payload and four trailing
 * bytes after it. Later tests wrap such bodies in KLVFramedCommand and unwrap them again, to show
 * that protected bytes pass through unaltered and stay out of descriptions.
 */
#include "payment/ReaderManager/PinPlusReader/KLVCommand.h"
#include "payment/ReaderManager/PinPlusReader/KLVCommandPayloadRequest.h"
#include "payment/ReaderManager/PinPlusReader/KLVCommandPayloadResponseCardWait.h"
#include "payment/ReaderManager/PinPlusReader/KLVFramedCommand.h"

#include <gtest/gtest.h>

using namespace payment;
using platform::Bytes;
using platform::bytesFromHex;

TEST(KLVCommandTest, BodiesShorterThanTheirHeaderGiveNoCommand) {
    EXPECT_FALSE(KLVCommand::commandWithData(bytesFromHex("00 02"), KLVDirectionResponse));
    // A protected body needs eight bytes even with an empty payload: four up to the random value
    // and four trailing. This one has seven, the next has eight.
    EXPECT_FALSE(
        KLVCommand::commandWithData(bytesFromHex("80 00 01 5A A0 A1 A2"), KLVDirectionResponse));
    auto empty =
        KLVCommand::commandWithData(bytesFromHex("80 00 01 5A A0 A1 A2 A3"), KLVDirectionResponse);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->payloadData()->length(), 0u);
    EXPECT_TRUE(empty->isValid());
}

TEST(KLVCommandTest, ProtectedBodyKeepsPayloadAndTrailerApart) {
    auto command = KLVCommand::commandWithData(bytesFromHex("C0 02 09 5A 01 04 B0 B1 B2 B3"),
                                               KLVDirectionRequest);
    ASSERT_TRUE(command);
    EXPECT_TRUE(command->isProtected());
    EXPECT_TRUE(command->isRFU());
    EXPECT_EQ(command->sequenceNumber(), 9);
    EXPECT_EQ(command->randomValue(), 0x5A);
    EXPECT_EQ(command->payloadData()->payloadData(), bytesFromHex("01 04"));
    // The module reads as 0 although the first payload byte is 01, because a protected payload is
    // not interpreted. The command is still valid, so the nonzero-module rule tested further down
    // does not apply to protected bodies.
    EXPECT_EQ(command->payloadData()->moduleID(), 0);
    EXPECT_TRUE(command->isValid());
}

TEST(KLVCommandTest, ResequencingRebuildsPlainCommandsOnly) {
    auto plain =
        KLVCommand::commandWithData(bytesFromHex("40 03 07 01 01 CC"), KLVDirectionRequest);
    ASSERT_TRUE(plain);
    EXPECT_TRUE(plain->isRFU());
    plain->setSequenceNumber(1);
    // A new number makes the received bytes stale, so they are dropped and the body is built again
    // from its fields. The 0x40 flag is not carried over: 40 03 07 becomes 00 03 01.
    EXPECT_FALSE(plain->rawdata());
    EXPECT_FALSE(plain->isRFU());
    EXPECT_EQ(plain->dataWithGeneralHeader(), bytesFromHex("00 03 01 01 01 CC"));

    Bytes gatewayBytes = bytesFromHex("80 02 07 5A 01 04 B0 B1 B2 B3");
    auto sealed = KLVCommand::commandWithData(gatewayBytes, KLVDirectionRequest);
    sealed->setSequenceNumber(1);
    // The setter leaves a protected body alone: it keeps number 7 and its exact bytes.
    EXPECT_EQ(sealed->sequenceNumber(), 7);
    EXPECT_EQ(sealed->dataWithGeneralHeader(), gatewayBytes);
}

TEST(KLVCommandTest, ValidityNeedsAMatchingLengthAndAModule) {
    // Length 2 matches the payload 01 0E and the module is 01. The bodies after it fail in turn on
    // a length of 3 over two bytes, on module 00 and on having no payload.
    EXPECT_TRUE(KLVCommand::commandWithData(bytesFromHex("00 02 01 01 0E"), KLVDirectionResponse)
                    ->isValid());
    EXPECT_FALSE(KLVCommand::commandWithData(bytesFromHex("00 03 01 01 0E"), KLVDirectionResponse)
                     ->isValid());
    EXPECT_FALSE(KLVCommand::commandWithData(bytesFromHex("00 02 01 00 0E"), KLVDirectionResponse)
                     ->isValid());
    EXPECT_FALSE(
        KLVCommand::commandWithData(bytesFromHex("00 00 01"), KLVDirectionResponse)->isValid());
}

TEST(KLVCommandTest, HeaderHelpers) {
    // The length sits in the low 14 bits, so FF FF gives 0x3FFF once the two flag bits are masked
    // off.
    EXPECT_EQ(KLVCommand::payloadLengthForData(bytesFromHex("FF FF")), 0x3FFF);
    EXPECT_EQ(KLVCommand::payloadLengthForData(bytesFromHex("FF")), std::nullopt);
    EXPECT_EQ(KLVCommand::isPayloadDataProtected(bytesFromHex("80")), true);
    EXPECT_EQ(KLVCommand::isPayloadDataProtected(Bytes{}), std::nullopt);
    // With 5 payload bytes a protected frame takes STX 1, header word 2, number 1, random value 1,
    // payload 5, trailer 4, CRC 2 and end byte 1, which makes 17. The plain form has no random
    // value or trailer, so it takes 12.
    EXPECT_EQ(KLVFramedCommand::getRequiredTotalCommandLength(bytesFromHex("02 80 05")), 17);
    EXPECT_EQ(KLVFramedCommand::getRequiredTotalCommandLength(bytesFromHex("02 00 05")), 12);
    EXPECT_EQ(KLVFramedCommand::getRequiredTotalCommandLength(bytesFromHex("02 00")), std::nullopt);
}

TEST(KLVCommandTest, GatewayBytesAreFramedUnchanged) {
    Bytes gatewayBytes = bytesFromHex("80 02 07 5A 01 04 B0 B1 B2 B3");
    auto frame = KLVFramedCommand::commandWithDataIncludingHeader(
        KLVCommand::commandWithData(gatewayBytes, KLVDirectionRequest));
    Bytes framed = *frame->framedData();
    // Leaving out the STX in front and the last three bytes, two of CRC and the end byte, must
    // give back the gateway's body.
    EXPECT_EQ(Bytes(framed.begin() + 1, framed.end() - 3), gatewayBytes);
    auto received = KLVFramedCommand::commandWithFramedData(framed, KLVDirectionResponse);
    EXPECT_TRUE(received->isValid());
    EXPECT_EQ(received->command()->dataWithGeneralHeader(), gatewayBytes);
}

TEST(KLVCommandTest, DescriptionsMaskProtectedAndCardBytes) {
    auto sealed = KLVFramedCommand::commandWithFramedData(
        *KLVFramedCommand::commandWithDataIncludingHeader(
             KLVCommand::commandWithData(bytesFromHex("80 04 07 5A 54 76 98 12 B0 B1 B2 B3"),
                                         KLVDirectionResponse))
             ->framedData(),
        KLVDirectionResponse);
    std::string text = sealed->description();
    EXPECT_EQ(text.find("54769812"), std::string::npos) << text;
    EXPECT_EQ(text.find("B0B1"), std::string::npos) << text;
    // The mask still tells the payload size, here the 4 bytes 54 76 98 12.
    EXPECT_NE(text.find("4 bytes masked"), std::string::npos) << text;

    // A card-wait reply whose result data carries track bytes after the card status.
    auto card = KLVCommand::commandWithData(
        bytesFromHex("00 0E 03 01 05 00 00 C3 00 34 37 36 31 37 33 39 30"), KLVDirectionResponse);
    text = card->description();
    EXPECT_EQ(text.find("3437"), std::string::npos) << text;
    EXPECT_NE(text.find("01050000"), std::string::npos) << text;

    auto ack = KLVCommand::ackCommandWithSequenceNumber(3);
    EXPECT_NE(ack->description().find("80010000"), std::string::npos) << ack->description();
}
