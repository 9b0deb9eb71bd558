/*
 * Checks the driver's key-management calls by comparing their results with the commands the
 * emulated reader heard and the keys it ended up holding. Tests power the reader on, make calls
 * through run(), and read the command record with heard() and the stored keys with keys(). The
 * record grows until clearRecord(), so a test that checks one call by itself clears it just
 * before. The driver keeps the key list between calls, which is why some tests cycle the power to
 * make it ask again.
 */
#include "payment/AudioReaderSDK/ASCStatus.h"
#include "tools/audio-reader-sim/tests/PoweredReaderFixture.h"

#include <gmock/gmock.h>

namespace ascsim {
namespace {

using platform::Bytes;
using platform::bytesFromHex;

struct KeyManagementWithSimulatedReader : PoweredReaderFixture {
    // Type and sub-command of each command the reader heard, as 0xTTSS.
    std::vector<int> heard() {
        std::vector<int> commands;
        for (const auto& command : jack.reader().commands()) {
            // The shift binds tighter than the bitwise or, so type 1 with sub-command 0x0F becomes
            // 0x010F.
            commands.push_back(command.type << 8 | command.subCommand);
        }
        return commands;
    }

    // Copies the reader's current state on each call, so a check made after a load sees the new
    // key.
    KeyManagementContents keys() { return jack.reader().contents().keyManagement; }
};

TEST_F(KeyManagementWithSimulatedReader, VersionsTheKeySerialNumberAndLoads) {
    powerOn();
    auto ipek = run([this] { return driver->kmGetIPEKVersion(); });
    ASSERT_TRUE(ipek.ok());
    EXPECT_EQ(*ipek, 4);
    auto kek = run([this] { return driver->kmGetKEKVersion(); });
    ASSERT_TRUE(kek.ok());
    EXPECT_EQ(*kek, 5);
    auto ksn = run([this] { return driver->kmGetKSN(); });
    ASSERT_TRUE(ksn.ok());
    EXPECT_EQ(*ksn, keys().ksn);

    const Bytes key = bytesFromHex("00 11 22 33 44 55 66 77 88 99 AA BB CC DD EE FF");
    const Bytes vector = bytesFromHex("01 02 03 04 05 06 07 08");
    ASSERT_TRUE(run([&] { return driver->kmLoadIPEK(key); }).ok());
    ASSERT_TRUE(run([&] { return driver->kmLoadKEK(key); }).ok());
    ASSERT_TRUE(run([&] { return driver->kmSetInitialVector(vector); }).ok());
    // The two arguments are the key type and an index; only the type 0x81 reaches the reader, as
    // the last check of this test shows.
    ASSERT_TRUE(run([&] { return driver->kmGenerateRSASymmetricKeyType(0x81, 3); }).ok());
    EXPECT_EQ(keys().ipek, key);
    EXPECT_EQ(keys().kek, key);
    EXPECT_EQ(keys().initialVector, vector);
    EXPECT_THAT(keys().generatedKeyTypes, testing::ElementsAre(0x81));

    // The list is exact and in call order: three queries, two key loads, the initial vector and
    // the key generation. It also requires that powerOn() leaves none of its own commands in the
    // record.
    EXPECT_THAT(heard(),
                testing::ElementsAre(0x0301, 0x0302, 0x0305, 0x0303, 0x0304, 0x0306, 0x010E));
    const auto commands = jack.reader().commands();
    // Index 3 is the fourth command, 0x0303, which loads the initial key.
    EXPECT_EQ(Bytes(commands[3].data.begin(), commands[3].data.begin() + 2), Bytes(2, 0x00))
        << "the initial key follows two zero bytes";
    EXPECT_EQ(commands.back().data, bytesFromHex("81")) << "no key index on the wire";
}

// The key goes out as its first 256 bytes, then the rest (possibly nothing); a key too short or
// too long for the two commands is refused before anything is sent.
TEST_F(KeyManagementWithSimulatedReader, AnRsaKeyIsLoadedInTwoPartsOrNotAtAll) {
    powerOn();
    struct Case {
        size_t size;
        bool loads;
    };
    // The accepted sizes run from 256 to 760. 256 leaves nothing for the second part and 760
    // leaves 504 bytes; 255 and 761 are the nearest sizes outside the range.
    for (const auto& c : {Case{256, true}, Case{300, true}, Case{760, true}, Case{255, false},
                          Case{761, false}, Case{0, false}}) {
        SCOPED_TRACE(c.size);
        // Without this the commands of the previous size would still be in the record, and the
        // exact match on two commands, or on none, would fail.
        jack.reader().clearRecord();
        Bytes key(c.size);
        for (size_t i = 0; i < key.size(); ++i) {
            // The pattern starts over after 256 bytes, so the second part begins with the same
            // values as the first; the size check on the second command tells the two apart.
            key[i] = static_cast<uint8_t>(i * 7);
        }
        auto loaded = run([&] { return driver->kmLoadRSAKey(key, 1); });
        if (!c.loads) {
            ASSERT_FALSE(loaded.ok());
            EXPECT_EQ(loaded.error().code, -9);
            EXPECT_EQ(loaded.error().description, "Invalid argument: key");
            EXPECT_TRUE(jack.reader().commands().empty());
            continue;
        }
        ASSERT_TRUE(loaded.ok());
        EXPECT_THAT(heard(), testing::ElementsAre(0x010D, 0x010C));
        // For 300 bytes this is 44. For 256 it is 0: the second command is still sent, with no
        // data.
        EXPECT_EQ(jack.reader().commands()[1].data.size(), c.size - 256);
        EXPECT_EQ(keys().rsaKey, key);
    }

    jack.reader().clearRecord();
    // Only the next command is answered with status 4, which is the first part of the key. The
    // driver returns that status unchanged as the error code.
    jack.reader().setKnobs({.statusCommands = 1, .status = 4});
    auto refused = run([&] { return driver->kmLoadRSAKey(Bytes(300, 0x01), 0); });
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().code, 4);
    EXPECT_THAT(heard(), testing::ElementsAre(0x010D)) << "nothing after a refused first part";
}

TEST_F(KeyManagementWithSimulatedReader, TheKeyListIsAskedOnceUntilTheNextPowerOn) {
    powerOn();
    auto info = run([this] { return driver->kmGetKeysInfo(); });
    ASSERT_TRUE(info.ok());
    ASSERT_EQ(info->keys().size(), 2u);
    EXPECT_EQ(info->keys()[0].keyName, "RSA2048 data encryption key");
    EXPECT_EQ(info->keys()[0].keyVersion, 3u);
    EXPECT_EQ(info->keys()[1].keyName, "AES128 data encryption key");
    EXPECT_EQ(info->keys()[1].keyVersion, 7u);
    // A type and index that are not in the list give version 0, not an error.
    EXPECT_EQ(info->getKeyVersion(5, 0), 0u);

    AudioReaderContents contents = jack.reader().contents();
    // One entry of six bytes: type 6, index 0 and a four-byte version, high byte first, here 4.
    // The reader now differs from the list the driver already holds, so the version returned next
    // tells which of the two was used.
    contents.keyManagement.keyList = bytesFromHex("06 00 00 00 00 04");
    jack.reader().setContents(contents);
    auto again = run([this] { return driver->kmGetKeysInfo(); });
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(again->getKeyVersion(6, 0), 3u);
    EXPECT_THAT(heard(), testing::ElementsAre(0x010F)) << "the second answer is the kept list";

    // Powering on again drops the kept list. The record is cleared afterwards so that only the
    // list request is counted.
    repowerWith(contents);
    jack.reader().clearRecord();
    auto afterPowerOn = run([this] { return driver->kmGetKeysInfo(); });
    ASSERT_TRUE(afterPowerOn.ok());
    EXPECT_EQ(afterPowerOn->getKeyVersion(6, 0), 4u);
    EXPECT_THAT(heard(), testing::ElementsAre(0x010F));
}

// A reader without the key-list command gives its list through the key versions; a list that is
// not whole entries, or a version reply too short for two versions, is refused and not kept.
TEST_F(KeyManagementWithSimulatedReader, TheKeyListFallsBackToTheKeyVersions) {
    powerOn();
    struct Case {
        bool knowsKeyList;
        const char* keyList;
        const char* keyVersion;
        std::vector<int> commands;
        std::vector<std::pair<int, uint32_t>> keys; // type, version; none when refused
    };
    // The version reply holds two four-byte versions: the first goes to type 6, the second to type
    // 1. A ninth byte is ignored, while seven bytes are too few and refused. In the last case the
    // list is one byte longer than a single entry; it is refused without falling back, although
    // the version reply would have been usable.
    const Case cases[] = {
        {false, "", "00 00 00 02 00 00 00 09", {0x010F, 0x010B}, {{6, 2}, {1, 9}}},
        {false, "", "00 00 00 02 00 00 00 09 FF", {0x010F, 0x010B}, {{6, 2}, {1, 9}}},
        {false, "", "00 00 00 02 00 00 00", {0x010F, 0x010B}, {}},
        {true, "06 00 00 00 00 03 01", "00 00 00 02 00 00 00 09", {0x010F}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keyVersion);
        AudioReaderContents contents;
        contents.keyManagement.knowsKeyList = c.knowsKeyList;
        contents.keyManagement.keyList = bytesFromHex(c.keyList);
        contents.keyVersion = bytesFromHex(c.keyVersion);
        // The power cycle makes the driver forget the list kept from the previous case; otherwise
        // it would answer without sending anything.
        repowerWith(contents);
        jack.reader().clearRecord();
        auto info = run([this] { return driver->kmGetKeysInfo(); });
        EXPECT_EQ(heard(), c.commands);
        if (c.keys.empty()) {
            ASSERT_FALSE(info.ok());
            EXPECT_EQ(info.error().code, payment::ASCStatus_STATUS_COMMUNICATION_ERROR);
            // Asks again without a power cycle. The result does not matter here, only that the
            // same commands go out a second time.
            jack.reader().clearRecord();
            (void)run([this] { return driver->kmGetKeysInfo(); });
            EXPECT_EQ(heard(), c.commands) << "a refused list is not kept";
            continue;
        }
        ASSERT_TRUE(info.ok());
        ASSERT_EQ(info->keys().size(), c.keys.size());
        for (size_t i = 0; i < c.keys.size(); ++i) {
            EXPECT_EQ(info->keys()[i].keyType, c.keys[i].first);
            EXPECT_EQ(info->keys()[i].keyIndex, 0);
            EXPECT_EQ(info->keys()[i].keyVersion, c.keys[i].second);
        }
    }
}

} // namespace
} // namespace ascsim
