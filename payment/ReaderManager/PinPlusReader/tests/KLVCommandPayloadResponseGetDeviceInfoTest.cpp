/*
 * Builds device-information replies from TLV bytes and checks how each value is decoded. The
 * factory picks the class from the ids, the direction and the protection flag, and the getters
 * then read from the parsed list. Byte order and signedness differ from tag to tag, so the samples
 * are chosen to tell them apart. An absent value gives no value, zero or a zero-filled text,
 * depending on the getter.
 */
#include "payment/ReaderManager/PinPlusReader/KLVCommandPayloadResponseGetDeviceInfo.h"

#include <gtest/gtest.h>

using namespace payment;
using platform::Bytes;
using platform::bytesFromHex;

namespace {

// A device-information reply with status 0 and the given TLV values, made by the factory that
// classifies received payloads.
std::shared_ptr<KLVCommandPayloadResponseGetDeviceInfo> reply(const char* values) {
    Bytes payload = bytesFromHex("01 01 00 00");
    Bytes tlv = bytesFromHex(values);
    payload.insert(payload.end(), tlv.begin(), tlv.end());
    // The cast gives null if the factory chose another class.
    return std::dynamic_pointer_cast<KLVCommandPayloadResponseGetDeviceInfo>(
        KLVCommandPayloadResponse::payloadDataWithRawData(payload, false));
}

} // namespace

TEST(KLVCommandPayloadResponseGetDeviceInfoTest, FactoryMakesItOnlyForPlainReplies) {
    EXPECT_TRUE(reply("CC 01 4B"));
    auto protectedReply = KLVCommandPayloadResponse::payloadDataWithRawData(
        bytesFromHex("01 01 00 00 CC 01 4B"), true);
    EXPECT_FALSE(std::dynamic_pointer_cast<KLVCommandPayloadResponseGetDeviceInfo>(protectedReply));
    // Ids 01 01 also begin the request, so the direction has to be what tells the two apart.
    auto request = KLVCommandPayload::payloadDataWithRawData(bytesFromHex("01 01 CC"), false,
                                                             KLVDirectionRequest);
    EXPECT_FALSE(std::dynamic_pointer_cast<KLVCommandPayloadResponseGetDeviceInfo>(request));
}

TEST(KLVCommandPayloadResponseGetDeviceInfoTest, SoftwareVersions) {
    auto info = reply("C1 04 01 02 0A FF CE 04 02 00 00 01");
    ASSERT_TRUE(info);
    // Each version byte is signed, so FF prints as -1 and takes 1 off the integer instead of
    // adding 255.
    EXPECT_EQ(info->svppSw(), "1.2.10.-1");
    EXPECT_EQ(info->svppSwInteger(), 16777216 + 2 * 65536 + 10 * 256 - 1);
    EXPECT_EQ(info->baseSw(), "2.0.0.1");
    EXPECT_EQ(info->baseSwInteger(), 0x02000001);

    // A version must have four bytes; three give no text and an integer of 0.
    auto shortVersion = reply("C1 03 01 02 03");
    EXPECT_EQ(shortVersion->svppSw(), std::nullopt);
    EXPECT_EQ(shortVersion->svppSwInteger(), 0);
    // The top byte 0x80 counts as -128, and -128 x 2^24 = -2147483648.
    EXPECT_EQ(reply("C1 04 80 00 00 00")->svppSwInteger(), -2147483648LL);
}

TEST(KLVCommandPayloadResponseGetDeviceInfoTest, NumbersAreLittleEndian) {
    // 00 02 reads as 0x0200 = 512. Of the five CD bytes only the first four are used, lowest
    // first.
    auto info = reply("CC 01 4B CA 02 00 02 CD 05 01 02 03 04 05");
    EXPECT_EQ(info->batteryState(), 75u);
    EXPECT_EQ(info->maxPayloadSize(), 512u);
    EXPECT_EQ(info->automaticPowerOffTimeOut(), 0x04030201u);
    EXPECT_EQ(info->osVersion(), std::nullopt);
}

TEST(KLVCommandPayloadResponseGetDeviceInfoTest, TerminalSerialNumberIsTheValueOverFour) {
    // Unlike the numbers above, this value has its highest byte first: 0x10 = 16, and 16 / 4 = 4,
    // padded to twelve digits.
    EXPECT_EQ(reply("C7 06 00 00 00 00 00 10")->terminalSerialNumber(), "000000000004");
    EXPECT_EQ(reply("CC 01 4B")->terminalSerialNumber(), "000000000000");
    // Of nine bytes the leading FF drops out, leaving 0x40 = 64 and 64 / 4 = 16.
    EXPECT_EQ(reply("C7 09 FF 00 00 00 00 00 00 00 40")->terminalSerialNumber(), "000000000016");
}

TEST(KLVCommandPayloadResponseGetDeviceInfoTest, TextsOfVersionsAndConfiguration) {
    auto info = reply("C2 02 0A 1B C5 03 00 AB CD C4 08 45 4D 01 0C 41 58 59 5A "
                      "C8 04 44 54 07 02");
    EXPECT_EQ(info->emvl1Version(), "0a1b");
    EXPECT_EQ(info->serialNumber(), "00abcd");
    EXPECT_EQ(info->emvl2Version(), std::nullopt);
    // Letters are shown as they are, while 01 0C is printed as two-digit decimals, 01 and 12. The
    // raw bytes follow in hex.
    EXPECT_EQ(info->emvCfg(), "EM-0112-A-XYZ <454d010c 4158595a>");
    EXPECT_EQ(info->displayText(), "DT-0702 <44540702>");
}

TEST(KLVCommandPayloadResponseGetDeviceInfoTest, NoValuesWithoutAGoodList) {
    EXPECT_FALSE(reply("")->tlvDict());
    // The stray 00 after a complete entry spoils the whole list, so even the well-formed battery
    // value before it is not reported.
    EXPECT_FALSE(reply("CC 01 4B 00")->tlvDict());
    EXPECT_EQ(reply("CC 01 4B 00")->batteryState(), std::nullopt);
}
