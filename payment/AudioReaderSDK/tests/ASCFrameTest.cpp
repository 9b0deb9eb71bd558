/*
 * Covers the lowest layer of the reader protocol: the checksum, the texts for status and error
 * codes, and the command frame built on them. A frame is a six-byte head, the data and a CRC over
 * both; data that does not fit yields an error made like the others, with a code and a formatted
 * description. The functions are called directly, with no reader or fixture behind them.
 */
#include "payment/AudioReaderSDK/ASCFrame.h"
#include "payment/AudioReaderSDK/ASCCrc.h"
#include "payment/AudioReaderSDK/ASCError.h"
#include "payment/AudioReaderSDK/ASCStatus.h"

#include "platform/foundation/Bytes.h"

#include <gtest/gtest.h>

namespace payment {
namespace {

TEST(ASCCrcTest, IsXmodemFromZeroAndZeroForNothing) {
    auto digits = platform::bytesOf("123456789");
    // 0x31C3 is the published check value of CRC-16/XMODEM for these nine digits; starting from
    // 0xFFFF gives 0x29B1 instead.
    EXPECT_EQ(PREFIX_crc16ccit(digits.data(), digits.size(), 0), 0x31C3);
    // With no bytes the result is 0, not the start value, and a null pointer is accepted.
    EXPECT_EQ(PREFIX_crc16ccit(digits.data(), 0, 0xFFFF), 0);
    EXPECT_EQ(PREFIX_crc16ccit(nullptr, 0, 0x1234), 0);
    EXPECT_EQ(PREFIX_crc16ccit(digits.data(), digits.size(), 0xFFFF), 0x29B1);
}

TEST(ASCStatusTest, NamesValuesAndUnknown) {
    // Values without a name, such as 0, the gap at 18 and -6 just below the lowest entry, all give
    // the same UNKNOWN text.
    const std::pair<int, const char*> cases[] = {
        {-5, "ASCStatus_STATUS_AUDIO_ERROR"},
        {-4, "ASCStatus_STATUS_BUSY"},
        {-2, "ASCStatus_NO_DEVICE_PLUGGED_IN"},
        {-1, "ASCStatus_STATUS_TIMEOUT"},
        {7, "ASCStatus_STATUS_CARD_NOT_PRESENT"},
        {22, "ASCStatus_STATUS_MODULE_TIMEOUT"},
        {90, "ASCStatus_IN_PROGRESS"},
        {100, "ASCStatus_STATUS_OK"},
        {0, "ASCStatus_UNKNOWN"},
        {18, "ASCStatus_UNKNOWN"},
        {-6, "ASCStatus_UNKNOWN"},
    };
    for (const auto& [status, name] : cases) {
        EXPECT_EQ(NSStringFromASCStatus(status), name) << status;
    }
}

TEST(ASCErrorTest, DescriptionsByPosition) {
    // The codes form separate ranges, and the rows probe their edges: -23 has a text and -24 has
    // none, -16501 has one and -16500 has none. The range around -11000 also has a gap inside,
    // shown by -11019 and -11007.
    const std::pair<int, const char*> cases[] = {
        {-23, "Permission denied"},
        {-17, "Invalid command"},
        {-9, "Invalid parameter"},
        {-1, "General error / Unknown error"},
        {0, "Operation successful"},
        {5, "Unknown error"},
        {-24, "Unknown error"},
        {-11023, "Encrypted magnetic head hardware failure"},
        {-11020, "Encrypted magnetic head invalid data length"},
        {-11019, "Unknown error"},
        {-11007, "Unknown error"},
        {-11006, "Encrypted magnetic head no data available"},
        {-11001, "Encrypted magnetic head invalid command sent"},
        {-16537, "Keyboard failure"},
        {-16501, "Generic error"},
        {-16500, "Unknown error"},
    };
    for (const auto& [code, text] : cases) {
        EXPECT_STREQ(PREFIX_getErrorDescription(code), text) << code;
    }
}

TEST(ASCErrorTest, MakesTheDriverErrorFromItsFormat) {
    auto error = PREFIX_makeError(-9, "Invalid argument: %@", {"data"});
    EXPECT_EQ(error.domain, kASCErrorDomain);
    EXPECT_EQ(error.code, -9);
    EXPECT_EQ(error.description, "Invalid argument: data");
    // Without arguments the format itself becomes the description.
    EXPECT_EQ(PREFIX_makeError(7, "ASCStatus_STATUS_CARD_NOT_PRESENT").description,
              "ASCStatus_STATUS_CARD_NOT_PRESENT");
}

TEST(ASCFrameTest, CommandFrameLayout) {
    const uint8_t data[] = {0x01, 0x02, 0x03};
    auto frame = buildCommandFrame(0x81, 0x05, data, sizeof data);
    ASSERT_TRUE(frame.ok());
    // The length 00 03 stands high byte first, ahead of the three data bytes.
    auto head = platform::bytesFromHex("AC 01 81 05 00 03 01 02 03");
    ASSERT_EQ(frame->size(), head.size() + 2);
    EXPECT_TRUE(std::equal(head.begin(), head.end(), frame->begin()));
    // The CRC covers the nine bytes from AC to the last data byte and follows them high byte
    // first, making 11 bytes in all.
    uint16_t crc = PREFIX_crc16ccit(head.data(), head.size(), 0);
    EXPECT_EQ((*frame)[9], crc >> 8);
    EXPECT_EQ((*frame)[10], crc & 0xFF);

    // Null data counts as empty even with a length of 12, so the frame says 00 00. Six bytes
    // printed in hex with spaces between them take 17 characters.
    auto empty = buildCommandFrame(0x01, 0x03, nullptr, 12);
    ASSERT_TRUE(empty.ok());
    EXPECT_EQ(platform::hexString(*empty).substr(0, 17), "AC 01 01 03 00 00");
}

TEST(ASCFrameTest, DataOverTheFrameLimitIsRefused) {
    // One byte over the limit: 504 data bytes with six of head and two of CRC make a frame of 512.
    std::vector<uint8_t> data(505, 0x55);
    auto refused = buildCommandFrame(0x81, 0x01, data.data(), data.size());
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().code, -9);
    EXPECT_EQ(refused.error().description, "Invalid argument: data");
    EXPECT_TRUE(buildCommandFrame(0x81, 0x01, data.data(), 504).ok());
}

} // namespace
} // namespace payment
