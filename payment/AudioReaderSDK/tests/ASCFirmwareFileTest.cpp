/*
 * Checks how a firmware file is accepted, described and cut into the parts sent to a reader. A
 * file is a fixed part of 36 bytes, an extension of A bytes and a body of B bytes; parse yields a
 * file object only if these add up. From that object come the information, the header and body,
 * and a header whose name field may be changed to suit the reader's version.
 */
#include "payment/AudioReaderSDK/ASCFirmwareFile.h"
#include "payment/AudioReaderSDK/tests/FirmwareFileMaker.h"

#include <gtest/gtest.h>

namespace payment::test {
namespace {

using platform::Bytes;

// Version digits are stored lowest first: 0, 3, 9, 1 reads as 1930.
constexpr std::array<uint8_t, 4> v1930{0, 3, 9, 1};
constexpr std::array<uint8_t, 4> v1931{1, 3, 9, 1};

TEST(ASCFirmwareFileTest, AFileIsValidOnlyWithItsMagicSizeAndLengths) {
    const Bytes good = firmwareFile(v1931, "SCR", 176, 300);
    // 36 + 176 + 300 = 512, the size that the cases below vary by a byte.
    ASSERT_EQ(good.size(), 512u);
    Bytes magic0012 = good;
    magic0012[3] = '2';
    Bytes longer = good;
    longer.push_back(0x00);
    Bytes hugeLengths = good;
    // Bytes 28 to 35, behind the name, hold the two lengths; this raises the last byte of each.
    hugeLengths[31] = 0xFF;
    hugeLengths[35] = 0xFF;
    const struct {
        const char* what;
        Bytes file;
        bool valid;
    } cases[] = {
        {"512 bytes", good, true},
        {"511 bytes", firmwareFile(v1931, "SCR", 175, 300), false},
        {"starts 0012", magic0012, false},
        {"one byte longer than 36 + A + B", longer, false},
        {"lengths past the end", hugeLengths, false},
        {"empty", {}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ASCFirmwareFile::parse(c.file).has_value(), c.valid) << c.what;
    }
}

TEST(ASCFirmwareFileTest, InformationNamesOldVersionsByTheFixedName) {
    // Version 1930 gets the fixed name whatever its header says; 1931 and 2005 use the header's
    // own. A name of 16 characters fills the field and leaves no zero byte to end it. The revision
    // is the number with a point after its first digit: 2005 becomes 2.005.
    const struct {
        std::array<uint8_t, 4> digits;
        std::string name;
        std::string deviceName;
        int number;
        std::string revision;
    } cases[] = {
        {v1930, "SCR-A", "Kelvo SC Reader", 1930, "1.930"},
        {v1931, "SCR-A", "SCR-A", 1931, "1.931"},
        {v1931, "SIXTEEN-CHARS-XY", "SIXTEEN-CHARS-XY", 1931, "1.931"},
        {{5, 0, 0, 2}, "SCR-B", "SCR-B", 2005, "2.005"},
    };
    for (const auto& c : cases) {
        auto file = ASCFirmwareFile::parse(firmwareFile(c.digits, c.name, 176, 300));
        ASSERT_TRUE(file) << c.name;
        const auto info = file->information();
        EXPECT_EQ(info.deviceName, c.deviceName);
        EXPECT_EQ(info.firmwareRevisionNumber, c.number);
        EXPECT_EQ(info.firmwareRevision, c.revision);
    }
}

TEST(ASCFirmwareFileTest, HeaderAndBodySplitAtTheExtensionsEnd) {
    // The header ends at 36 + 176 = 212, where the body begins.
    const Bytes bytes = firmwareFile(v1931, "SCR-A", 176, 300);
    auto file = ASCFirmwareFile::parse(bytes);
    ASSERT_TRUE(file);
    EXPECT_EQ(Bytes(file->header().begin(), file->header().end()),
              Bytes(bytes.begin(), bytes.begin() + 212));
    EXPECT_EQ(Bytes(file->body().begin(), file->body().end()),
              Bytes(bytes.begin() + 212, bytes.end()));
}

TEST(ASCFirmwareFileTest, AnOldReaderTakingANewFileFindsItsOwnNameInTheHeader) {
    // Exactly 16 characters, so it fills the name field without padding.
    const Bytes newName = platform::bytesOf("DATECS Audio-SCR");
    const Bytes fileName = {'S', 'C', 'R', '-', 'A', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    const struct {
        std::array<uint8_t, 4> file;
        int reader;
        Bytes name;
    } cases[] = {
        {v1931, 1930, newName},
        {v1931, 1931, fileName},
        {v1930, 1930, fileName},
        {v1931, 0, newName},
    };
    for (const auto& c : cases) {
        const Bytes bytes = firmwareFile(c.file, "SCR-A", 176, 300);
        auto header = ASCFirmwareFile::parse(bytes)->headerFor(c.reader);
        ASSERT_EQ(header.size(), 212u);
        // The name sits in bytes 12 to 27. The two checks after this one hold everything around it
        // to the file's own bytes.
        EXPECT_EQ(Bytes(header.begin() + 12, header.begin() + 28), c.name) << c.reader;
        EXPECT_EQ(Bytes(header.begin(), header.begin() + 12),
                  Bytes(bytes.begin(), bytes.begin() + 12));
        EXPECT_EQ(Bytes(header.begin() + 28, header.end()),
                  Bytes(bytes.begin() + 28, bytes.begin() + 212));
    }
}

} // namespace
} // namespace payment::test
