/*
 * Checks firmware records: round trips through fixtures, the packing of version numbers, and what
 * an update answer derives from its list of firmware. KLVFirmwareUpdateInfo holds KLVFirmware
 * entries and computes from them the first firmware, the deadline and the joined version text. The
 * deadline test runs once per listed time zone, because the date text must not depend on the local
 * clock.
 */
#include "payment/model/KLVFirmwareUpdateInfo.h"

#include "payment/model/tests/RecordFixtureCase.h"
#include "payment/model/tests/ScopedTimeZone.h"

#include <gtest/gtest.h>

namespace payment {
namespace {

using namespace std::chrono;
using testing::fixtureJson;

TEST(FirmwareRecordsTest, ReadsAndWritesTheFixtures) {
    // Each file is paired with the record class that has to read it; the last one holds a single
    // firmware and not a whole update answer.
    const testing::RecordFixtureCase cases[] = {
        {"up_to_date.json", KLVFirmwareUpdateInfo::recordClass()},
        {"up_to_date_missing.json", KLVFirmwareUpdateInfo::recordClass()},
        {"up_to_date_as_string.json", KLVFirmwareUpdateInfo::recordClass()},
        {"refused_entry_drops_list.json", KLVFirmwareUpdateInfo::recordClass()},
        {"version_unset.json", KLVFirmware::recordClass()},
    };
    for (const auto& c : cases) {
        testing::expectFixtureRoundTrip("firmware", c);
    }
}

struct VersionCase {
    Json json;
    uint32_t version;
    const char* text;
    bool usesPPComLib;
};

TEST(FirmwareRecordsTest, VersionsPackOneBytePerPart) {
    const VersionCase cases[] = {
        {{{"firmware_url", ""}, {"firmware_vsn_int", 16912135}}, 0x01020F07, "1.2.15.7", false},
        {{{"firmware_url", ""}, {"firmware_vsn_int", 16912136}}, 0x01020F08, "1.2.15.8", true},
        {{{"firmware_url", ""}, {"firmware_vsn_int", 0x01030000}}, 0x01030000, "1.3.0.0", true},
        {{{"firmware_url", ""}, {"firmware_vsn_int", 0xFF000001u}}, 0xFF000001, "255.0.0.1", true},
        {{{"firmware_url", ""}, {"firmware_vsn_int", -1}}, 0, "0.0.0.0", false},
        {{{"firmware_url", ""}, {"firmware_vsn_int", 16912136}, {"firmware_vsn", "2.0 beta"}},
         0x01020F08,
         "2.0 beta",
         true},
    };
    for (const VersionCase& c : cases) {
        auto firmware = KLVFirmware::initWithJson(c.json);
        ASSERT_NE(firmware, nullptr) << c.json;
        EXPECT_EQ(firmware->version(), c.version) << c.json;
        EXPECT_EQ(firmware->versionString(), c.text) << c.json;
        EXPECT_EQ(firmware->usesPPComLib(), c.usesPPComLib) << c.json;
    }
}

TEST(FirmwareRecordsTest, AnUpdateListsItsFirmwareAndEarliestDeadline) {
    for (const char* zone : testing::kTestTimeZones) {
        // The zone is in force only while this object lives, so it has to be created before the
        // record is read and its date formatted.
        testing::ScopedTimeZone scoped(zone);
        auto info =
            KLVFirmwareUpdateInfo::initWithJson(fixtureJson("firmware", "update_needed.json"));
        ASSERT_NE(info, nullptr);
        EXPECT_TRUE(info->needsUpdate());
        ASSERT_EQ(info->firmwares().size(), 3u);
        EXPECT_EQ(info->firstFirmware()->firmwareURL()->absoluteString(),
                  "https://fw.example/a.bin");
        EXPECT_EQ(info->firmwares()[1]->signatureURL(), std::nullopt);
        // 04:30 UTC on 6 January is still 5 January on a clock five hours behind, yet the text
        // must read the same in each zone. The third firmware has no date and must not count as
        // the earliest.
        EXPECT_EQ(info->mandatoryByDate(), Date(sys_days{2020y / 1 / 6} + 4h + 30min)) << zone;
        EXPECT_EQ(info->formattedMandatoryByDate(), "2020-01-06") << zone;
        EXPECT_EQ(info->firmwares()[2]->mandatoryByDate(), std::nullopt);
        EXPECT_EQ(info->availableFWVersions(), "1.2.3.4, 1.2.3.5, 1.2.3.6");
    }
}

TEST(FirmwareRecordsTest, AnUpToDateReaderHasNothingToInstall) {
    // Round-trip fixtures keep the record under "input", unlike update_needed.json, which is the
    // record itself.
    auto info =
        KLVFirmwareUpdateInfo::initWithJson(fixtureJson("firmware", "up_to_date.json")["input"]);
    ASSERT_NE(info, nullptr);
    EXPECT_FALSE(info->needsUpdate());
    EXPECT_TRUE(info->firmwares().empty());
    // An empty list gives a null first firmware and empty texts, so callers have to check the
    // pointer.
    EXPECT_EQ(info->firstFirmware(), nullptr);
    EXPECT_EQ(info->availableFWVersions(), "");
    EXPECT_EQ(info->formattedMandatoryByDate(), "");

    auto unknown = KLVFirmwareUpdateInfo::initWithJson(
        fixtureJson("firmware", "refused_entry_drops_list.json")["input"]);
    ASSERT_NE(unknown, nullptr);
    EXPECT_TRUE(unknown->needsUpdate()) << "-1 reads as unset";
    // An update can be needed while the list is empty, so needsUpdate() does not promise a
    // firmware to install.
    EXPECT_TRUE(unknown->firmwares().empty());
}

} // namespace
} // namespace payment
