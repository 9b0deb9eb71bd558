/*
 * Feeds fixed byte frames and texts to the parsers behind firmware, DIP switch, MAC address and
 * status information. The frame parsers return 0 on success and give the payload as a start offset
 * and a count within the caller's buffer, while the text parsers give an empty optional or an
 * empty string when nothing matches.
 */
#include "printer-port/FirmwareInfo.h"
#include "platform/foundation/Bytes.h"
#include "printer-port/Util.h"

#include <gtest/gtest.h>

using namespace printerport;
using platform::bytesFromHex;

TEST(FirmwareFrame, FindsTheTextBetweenMarkerAndTerminator) {
    struct Case {
        const char* hex;
        int result;
        size_t start, count;
    };
    // The text lies between the marker 1B 23 2A 2C and the terminator 0A 00. In the third case the
    // marker begins at 2, so the text starts at 2 + 4 = 6 and holds the two bytes 41 42. Without
    // the final 00 there is no frame, and a second marker that is cut off does not disturb a
    // complete first frame.
    const Case cases[] = {
        {"1B 23 2A 2C 41 0A 00", 0, 4, 1},
        {"1B 23 2A 2C 41 0A", -1, 0, 0},
        {"00 00 1B 23 2A 2C 41 42 0A 00 FF", 0, 6, 2},
        {"1B 23 2A 2C 41 0A 00 1B 23 2A 2C", 0, 4, 1},
        {"1B 23 2A", -1, 0, 0},
        {"41 42 43 44 45 46 47 48", -1, 0, 0},
    };
    for (const Case& c : cases) {
        platform::Bytes b = bytesFromHex(c.hex);
        size_t start = 0;
        size_t count = 0;
        EXPECT_EQ(parseFirmwareInfo(b.data(), b.size(), start, count), c.result) << c.hex;
        // The offsets are compared only for a frame that was found.
        if (c.result == 0) {
            EXPECT_EQ(start, c.start) << c.hex;
            EXPECT_EQ(count, c.count) << c.hex;
        }
    }
}

TEST(DipSwitchFrame, FindsTheChannelTextAndItsSwitches) {
    platform::Bytes b = bytesFromHex("1B 23 2C 31 0F 0A 00");
    size_t start = 0;
    size_t count = 0;
    ASSERT_EQ(parseDipSwitchInfo(b.data(), b.size(), start, count), 0);
    // The marker 1B 23 2C takes three bytes. The payload is the channel character 31 and the
    // switch byte 0F, hence a count of 2.
    EXPECT_EQ(start, 3u);
    EXPECT_EQ(count, 2u);
    // Only the channel byte differs from the frame above, 33 instead of 31, and that is enough for
    // a refusal.
    platform::Bytes incomplete = bytesFromHex("1B 23 2C 33 0F 0A 00");
    EXPECT_NE(parseDipSwitchInfo(incomplete.data(), incomplete.size(), start, count), 0);

    // Bit n - 1 of the switch byte is switch n. 0x0F turns on switches 1 to 4 of channel 1, and
    // 0x81 turns on 1 and 8 of channel 2. Two channels of eight switches give 16 entries.
    auto table =
        Util::generateDipSwitchInformation(std::vector<platform::Bytes>{{'1', 0x0F}, {'2', 0x81}});
    ASSERT_TRUE(table);
    EXPECT_EQ(table->size(), 16u);
    for (int sw = 1; sw <= 8; ++sw) {
        EXPECT_EQ((*table)["DIPSW1" + std::to_string(sw)], sw <= 4 ? "YES" : "NO");
    }
    EXPECT_EQ((*table)["DIPSW21"], "YES");
    EXPECT_EQ((*table)["DIPSW25"], "NO");
    EXPECT_EQ((*table)["DIPSW28"], "YES");
    EXPECT_FALSE(Util::generateDipSwitchInformation(std::nullopt));
    // Entries holding a channel without its switch byte give no table.
    EXPECT_FALSE(Util::generateDipSwitchInformation(std::vector<platform::Bytes>{{'1'}, {'2'}}));
}

TEST(DipSwitchFrame, TheLatestFrameOfTheAskedChannelWins) {
    // Channel 1 has two complete frames, so the later value 03 wins. The last frame of channel 2
    // lacks its closing 00, so the earlier 02 still counts.
    platform::Bytes b =
        bytesFromHex("1B 23 2C 31 01 0A 00 1B 23 2C 32 02 0A 00 1B 23 2C 31 03 0A 00 "
                     "1B 23 2C 32 04 0A");
    size_t start = 0;
    size_t count = 0;
    ASSERT_EQ(parseLatestDipSwitchInfo(b.data(), b.size(), '1', start, count), 0);
    EXPECT_EQ(b[start + 1], 0x03);
    ASSERT_EQ(parseLatestDipSwitchInfo(b.data(), b.size(), '2', start, count), 0);
    EXPECT_EQ(b[start + 1], 0x02);
}

TEST(FirmwareText, GivesModelNameAndVersion) {
    struct Case {
        const char* text;
        std::optional<std::string> model, version;
    };
    // The model is the text before "Ver" or "VER", trailing blank included. The texts starting
    // with S7 give SP700 and their last three characters as the version, so "S7J13.0" gives 3.0. A
    // "Ver" with no digit after it still gives a model but no version.
    const Case cases[] = {
        {"TSP143 Ver1.2.3 more", "TSP143 ", "1.2.3"},
        {"S7J13.0", "SP700", "3.0"},
        {"S72.1", "SP700", "2.1"},
        {"S7KR4.5", "SP700", "4.5"},
        {"TSP100LAN", "TSP100LAN", std::nullopt},
        {"DK-AirCash VER2.0", "DK-AirCash ", "2.0"},
        {"Model Ver", "Model ", std::nullopt},
        {"Model Verx", "Model ", std::nullopt},
        {"nothing here", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(modelNameFromFirmwareText(std::string(c.text)), c.model) << c.text;
        EXPECT_EQ(firmwareVersionFromFirmwareText(std::string(c.text)), c.version) << c.text;
    }
    EXPECT_EQ(modelNameFromFirmwareText(std::nullopt), std::nullopt);
    EXPECT_DOUBLE_EQ(firmwareVersionNumber(std::string("2.4")), 2.4);
}

TEST(MacFromText, FindsAMacOrASerialNumber) {
    // A MAC written with colons or dashes is returned as it stands. A serial number needs exactly
    // 12 hex digits up to the end of the line or text, and is returned with colons inserted.
    const std::pair<const char*, const char*> cases[] = {
        {"name 00:11:62:AA:bb:CC rest", "00:11:62:AA:bb:CC"},
        {"id 00-11-62-aa-bb-cc", "00-11-62-aa-bb-cc"},
        {"serialNumber: 0012F3AABBCC\nmore", "00:12:F3:AA:BB:CC"},
        {"serialNumber: 0012F3AABBCCX", ""},
        {"serialNumber: 0012F3AABBCC", "00:12:F3:AA:BB:CC"},
        {"serialNumber: 0012", ""},
        {"nothing", ""},
    };
    for (auto [text, mac] : cases) {
        EXPECT_EQ(Util::getMACAddressFromString(text), mac) << text;
    }
}

TEST(UsbDevice, EndsInUOrHasAUBeforeABlank) {
    EXPECT_TRUE(Util::isUsbDevice("TSP143IIIU"));
    EXPECT_TRUE(Util::isUsbDevice("TSP143IIIU (STR_T-001)"));
    EXPECT_FALSE(Util::isUsbDevice("TSP143III"));
    EXPECT_FALSE(Util::isUsbDevice("TSP143III (STR_T-001)"));
}

TEST(StatusDump, ListsEveryFieldAndTheRawBytes) {
    OnyxPrinterStatus_2 s;
    s.coverOpen = 1;
    s.rawLength = 2;
    s.raw[0] = 0x0F;
    s.raw[1] = 0xA0;
    std::string dump = Util::dumpPrinterStatus(&s);
    EXPECT_NE(dump.find("coverOpen = 1\n"), std::string::npos);
    // A match at position 0 proves that this field opens the dump.
    EXPECT_EQ(dump.rfind("blackMarkError = 0\n", 0), 0u);
    // The raw bytes follow the last field as lower-case hex, rawLength of them: 0F and A0 become
    // "0fa0".
    EXPECT_NE(dump.find("voltageError = 0\n0fa0\n"), std::string::npos);
    EXPECT_EQ(Util::dumpPrinterStatus(nullptr), "status is NULL\n");
}
