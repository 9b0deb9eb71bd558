/*
 * Builds request payloads through their factories and compares them byte by byte with the expected
 * wire form. The payloads start with the module id and the command id, followed by the command's
 * own data. Input that cannot be sent gives a null payload, while some oversized numbers are cut
 * or capped to their field.
 */
#include "payment/ReaderManager/PinPlusReader/KLVCommandPayloadRequestDisplayText.h"
#include "payment/ReaderManager/PinPlusReader/KLVCommandPayloadRequestEcho.h"
#include "payment/ReaderManager/PinPlusReader/KLVCommandPayloadRequestGetDeviceInfo.h"
#include "payment/ReaderManager/PinPlusReader/KLVCommandPayloadRequestSetComParameters.h"
#include "payment/ReaderManager/PinPlusReader/KLVFramedCommand.h"

#include <gtest/gtest.h>

using namespace payment;
using platform::Bytes;
using platform::bytesFromHex;

namespace {

// A refused payload reads as empty bytes, so a comparison fails cleanly instead of dereferencing
// null.
Bytes bytesOf(const std::shared_ptr<KLVCommandPayloadRequest>& payload) {
    return payload ? payload->payloadData() : Bytes{};
}

} // namespace

TEST(KLVCommandPayloadRequestTest, IdsOfZeroGiveNoPayload) {
    EXPECT_FALSE(KLVCommandPayloadRequest::payloadDataWithCommandID(0, 1, {}));
    EXPECT_FALSE(KLVCommandPayloadRequest::payloadDataWithCommandID(1, 0, {}));
    // The command comes first in the call but second in the bytes: command 14 of module 1 gives 01
    // 0E.
    EXPECT_EQ(bytesOf(KLVCommandPayloadRequest::payloadDataWithCommandID(14, 1, {})),
              bytesFromHex("01 0E"));
}

TEST(KLVCommandPayloadRequestTest, PayloadLongerThanTheHeaderHoldsIsRefused) {
    // With the two id bytes this makes 16383, or 2^14 - 1, the longest payload accepted; one byte
    // more is refused.
    EXPECT_TRUE(KLVCommandPayloadRequest::payloadDataWithCommandID(9, 2, Bytes(16381)));
    EXPECT_FALSE(KLVCommandPayloadRequest::payloadDataWithCommandID(9, 2, Bytes(16382)));
}

TEST(KLVCommandPayloadRequestTest, DeviceInformationListsTheTagsInOrder) {
    auto payload = KLVCommandPayloadRequestGetDeviceInfo::getDeviceInfoPayloadWithTags(
        {0xCC, 0xC1, 0xC7, 0xCE});
    EXPECT_EQ(bytesOf(payload), bytesFromHex("01 01 CC C1 C7 CE"));
    EXPECT_FALSE(KLVCommandPayloadRequestGetDeviceInfo::getDeviceInfoPayloadWithTags({}));
    EXPECT_EQ(bytesOf(KLVCommandPayloadRequestGetDeviceInfo::getDeviceInfoPayloadWithTags(
                  KLVDeviceInfoTagsOfReaderManager)),
              bytesFromHex("01 01 CC C1 C7 CE"));
}

TEST(KLVCommandPayloadRequestTest, EchoCarriesTheResponseLength) {
    // Only the low 16 bits of the response length are kept, so 0x10300 is sent as 03 00.
    EXPECT_EQ(bytesOf(KLVCommandPayloadRequestEcho::echoWithPayloadData({0xAA, 0xBB}, 0x10300)),
              bytesFromHex("01 FE 03 00 AA BB"));
    auto random = KLVCommandPayloadRequestEcho::echoWithPayloadLength(20);
    ASSERT_TRUE(random);
    // Two id bytes, two length bytes and 20 random ones. Without a length of its own, the response
    // is asked to be as long as the payload, 0x14.
    EXPECT_EQ(random->length(), 24u);
    EXPECT_EQ(Bytes(random->payloadData().begin(), random->payloadData().begin() + 4),
              bytesFromHex("01 FE 00 14"));
    EXPECT_EQ(bytesOf(KLVCommandPayloadRequestEcho::echoWithPayloadLength(0, 7)),
              bytesFromHex("01 FE 00 07"));
}

TEST(KLVCommandPayloadRequestTest, CommunicationParameters) {
    using P = KLVCommandPayloadRequestSetComParameters;
    // The frequency is sent multiplied by 1000: 6300.0 becomes 6300000, which is 0x602160.
    EXPECT_EQ(bytesOf(P::setComParametersPayloadWithFrequency(6300.0, std::nullopt)),
              bytesFromHex("01 10 E1 06 C1 04 00 60 21 60"));
    // Zero values are dropped but the empty list is still sent, whereas two missing values give no
    // payload at all.
    EXPECT_EQ(bytesOf(P::setComParametersPayloadWithFrequency(0.0, 0u)),
              bytesFromHex("01 10 E1 00"));
    EXPECT_EQ(bytesOf(P::setComParametersPayloadWithFrequency(6300.0, 40u)),
              bytesFromHex("01 10 E1 0C C1 04 00 60 21 60 C1 04 00 00 00 28"));
    EXPECT_EQ(bytesOf(P::setComParametersPayloadWithFrequency(std::nullopt, 40u)),
              bytesFromHex("01 10 E1 06 C1 04 00 00 00 28"));
    EXPECT_FALSE(P::setComParametersPayloadWithFrequency(std::nullopt, std::nullopt));
    // Too large for four bytes, so the value is capped at the maximum and does not wrap.
    EXPECT_EQ(bytesOf(P::setComParametersPayloadWithFrequency(1e12, std::nullopt)),
              bytesFromHex("01 10 E1 06 C1 04 FF FF FF FF"));
}

TEST(KLVCommandPayloadRequestTest, DisplayTextLines) {
    using D = KLVCommandPayloadRequestDisplayText;
    // Each line's length counts its text and the closing zero, so Hello gives 5 + 1 = 6. The 02
    // before the first line is the number of lines.
    EXPECT_EQ(bytesOf(D::displayTextCommandWithString("Hello\nWorld", 3)),
              bytesFromHex("01 0B 03 01 01 02 00 06 48 65 6C 6C 6F 00 FF 00 "
                           "00 06 57 6F 72 6C 64 00 FF 09"));
    Bytes untimed = bytesOf(D::displayTextCommandWithString("Hello\nWorld", 0));
    EXPECT_EQ(Bytes(untimed.begin() + 2, untimed.begin() + 5), bytesFromHex("00 00 00"));
    // Empty text still makes one line, holding just the closing zero.
    EXPECT_EQ(bytesOf(D::displayTextCommandWithString(std::string_view(), 2)),
              bytesFromHex("01 0B 02 01 01 01 00 01 00 FF 00"));
    // The time drops its fraction, 1.9 to 1, and the accented letter is folded to a plain e.
    EXPECT_EQ(bytesOf(D::displayTextCommandWithString("Caf\xC3\xA9", 1.9)),
              bytesFromHex("01 0B 01 01 01 01 00 05 43 61 66 65 00 FF 00"));
    // A separate combining accent is folded away as well. The time keeps its low byte only: 300 -
    // 256 = 44, or 0x2C.
    EXPECT_EQ(bytesOf(D::displayTextCommandWithString("e\xCC\x81", 300)),
              bytesFromHex("01 0B 2C 01 01 01 00 02 65 00 FF 00"));
}

TEST(KLVCommandPayloadRequestTest, DisplayTextNeverWrapsALineLength) {
    std::string accented;
    for (int i = 0; i < 200; ++i) {
        accented += "\xC3\x9F"; // sharp s: two bytes, no diacritic to fold away
    }
    Bytes data =
        bytesOf(KLVCommandPayloadRequestDisplayText::displayTextCommandWithString(accented, 1));
    ASSERT_GT(data.size(), 8u);
    // The 400 bytes of text are cut to 254, and the closing zero brings the length to 255, the
    // most one byte can hold.
    EXPECT_EQ(data[7], 255);
    EXPECT_EQ(data.size(), 2 + 4 + 2 + 254 + 3u);
}
