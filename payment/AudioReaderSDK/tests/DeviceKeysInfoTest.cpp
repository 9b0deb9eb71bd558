/*
 * Checks how a reader's key list is parsed from raw bytes and then queried. Each test turns hex
 * text into bytes, hands them to `fromData`, and, where that succeeds, asks the result for its
 * entries and versions; the name table is tested directly. The tests share no state, so they can
 * run in any order.
 */
#include "payment/AudioReaderSDK/DeviceKeysInfo.h"

#include <gtest/gtest.h>

namespace payment {
namespace {

using platform::bytesFromHex;

TEST(DeviceKeysInfoTest, EntriesOfSixBytesInReplyOrder) {
    // An entry is type, index, then a four-byte version, most significant byte first: 06 00
    // 00000003 is type 6, index 0, version 3.
    auto info = DeviceKeysInfo::fromData(bytesFromHex("06 00 00 00 00 03 01 00 00 00 00 07"));
    ASSERT_TRUE(info);
    ASSERT_EQ(info->keys().size(), 2u);
    EXPECT_EQ(info->keys()[0].keyType, 6);
    EXPECT_EQ(info->keys()[0].keyIndex, 0);
    EXPECT_EQ(info->keys()[0].keyVersion, 3u);
    EXPECT_EQ(info->keys()[0].keyName, "RSA2048 data encryption key");
    EXPECT_EQ(info->keys()[1].keyName, "AES128 data encryption key");
    EXPECT_EQ(info->getKeyVersion(1, 0), 7u);
    // A lookup that finds nothing gives 0, so 0 cannot be told apart from a stored version of 0.
    EXPECT_EQ(info->getKeyVersion(5, 0), 0u);
    EXPECT_EQ(info->getKeyVersion(6, 1), 0u) << "type and index must both match";
    EXPECT_FALSE(info->tampered());
}

TEST(DeviceKeysInfoTest, TheFirstKeyOfATypeAndIndexGivesTheVersionAndAllFourBytesCount) {
    // Both entries have type 0x81 and index 2, so the later version 1 must not win. The leading FF
    // also needs an unsigned 32-bit version.
    auto info = DeviceKeysInfo::fromData(bytesFromHex("81 02 FF EE DD CC 81 02 00 00 00 01"));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->getKeyVersion(0x81, 2), 0xFFEEDDCCu);
}

TEST(DeviceKeysInfoTest, DataThatIsNotWholeEntriesIsRefused) {
    EXPECT_TRUE(DeviceKeysInfo::fromData({}));
    EXPECT_TRUE(DeviceKeysInfo::fromData({})->keys().empty());
    // These have 1, 5 and 7 bytes. The last holds one whole entry and a stray byte, and is refused
    // rather than cut down to one key.
    for (const char* hex : {"06", "06 00 00 00 00", "06 00 00 00 00 03 01"}) {
        SCOPED_TRACE(hex);
        EXPECT_FALSE(DeviceKeysInfo::fromData(bytesFromHex(hex)));
    }
}

TEST(DeviceKeysInfoTest, KeyNamesOfEveryTypeTheReaderKnows) {
    const std::pair<int, const char*> names[] = {
        {0x01, "AES128 data encryption key"},
        {0x02, "AES256 data encryption key"},
        {0x03, "DES data encryption key"},
        {0x04, "3DES data encryption key"},
        {0x05, "DUKPT/3DES data encryption key"},
        {0x06, "RSA2048 data encryption key"},
        {0x81, "AES128 key encryption key"},
        {0x82, "AES256 key encryption key"},
        {0x83, "DES key encryption key"},
        {0x84, "3DES key encryption key"},
        {0x00, "Unknown"},
        {0x07, "Unknown"},
        {0x80, "Unknown"},
        {0x85, "Unknown"},
    };
    for (const auto& [type, name] : names) {
        EXPECT_EQ(DeviceKeysInfo::keyName(type), name) << type;
    }
}

} // namespace
} // namespace payment
