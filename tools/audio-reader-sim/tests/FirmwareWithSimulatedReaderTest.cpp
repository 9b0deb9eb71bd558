/*
 * Runs firmware updates against a simulated reader and checks what the reader took, which progress
 * calls were made, how the update ended and whether the reader is still on. A test powers the
 * reader on, builds a file with firmwareFile(), and passes it to update(), whose recorder fills
 * `calls`. Progress arrives through the main queue, so settleProgress() has to run before `calls`
 * is compared. The failing cases differ in how far the update gets: a refusal before the header
 * leaves no progress calls, a later one still ends with phase 3.
 */
#include "payment/AudioReaderSDK/ASCStatus.h"
#include "payment/AudioReaderSDK/tests/FirmwareFileMaker.h"
#include "tools/audio-reader-sim/tests/DriverFixture.h"

#include <gmock/gmock.h>

namespace ascsim {
namespace {

using payment::AudioSmartCardReader;
using payment::test::firmwareFile;
using platform::Bytes;

// The digits are stored last one first, so the two versions differ only in element 0.
constexpr std::array<uint8_t, 4> v1930{0, 3, 9, 1};
constexpr std::array<uint8_t, 4> v1931{1, 3, 9, 1};

// Equality compares the floats exactly; the expected fractions, such as 128 / 512 = 0.25, have
// exact binary values.
struct Progress {
    int phase;
    float progress;
    bool operator==(const Progress&) const = default;
};

// Found by the test framework through its argument type, so that a failed comparison prints
// readable values.
void PrintTo(const Progress& p, std::ostream* out) {
    *out << "{" << p.phase << ", " << p.progress << "}";
}

struct FirmwareWithSimulatedReader : DriverFixture {
    void powerOn() {
        loop.advance(std::chrono::seconds(2));
        ASSERT_TRUE(run([this] { return driver->powerOn(); }).ok());
        // Drops the commands of the power-on, so that tests see only what follows it.
        jack.reader().clearRecord();
    }

    // Records every progress call; the update stops at the first phase-2 call when
    // `stopAtFirstBlock` is set.
    AudioSmartCardReader::FirmwareProgress recorder() {
        return [this](int phase, float progress, bool* stop) {
            calls.push_back({phase, progress});
            *stop = stopAtFirstBlock && phase == 2;
        };
    }

    platform::Result<void> update(const Bytes& file) {
        return run([this, file] { return driver->updateFirmware(file, recorder()); });
    }

    // Lets the last progress calls, posted to the main queue, run.
    void settleProgress() { loop.runPending(); }

    // Keeps only the data of type 1 commands with sub-commands 5 to 7, so a test can show that no
    // update command went out even though other commands did.
    std::vector<Bytes> updateCommandsSent() {
        std::vector<Bytes> sent;
        for (const auto& c : jack.reader().commands()) {
            if (c.type == 1 && c.subCommand >= 5 && c.subCommand <= 7) {
                sent.push_back(c.data);
            }
        }
        return sent;
    }

    // A snapshot: a test has to call it again after an update to see what has changed.
    FirmwareContents firmware() { return jack.reader().contents().firmware; }

    void setReaderVersion(std::array<uint8_t, 4> digits) {
        auto contents = jack.reader().contents();
        contents.versionDigits = digits;
        jack.reader().setContents(contents);
    }

    std::vector<Progress> calls;
    bool stopAtFirstBlock = false;
};

// The range must lie within the bytes; nothing here checks it.
Bytes slice(const Bytes& bytes, size_t from, size_t size) {
    return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(from),
                 bytes.begin() + static_cast<std::ptrdiff_t>(from + size));
}

TEST_F(FirmwareWithSimulatedReader, AnUpdateSendsHeaderBlocksAndEndThenPowersTheReaderOff) {
    powerOn();
    // The file is 36 + 176 + 300 = 512 bytes. Its first 212 bytes are the header, and the 300 that
    // follow go out as blocks of 128, 128 and 44, at file positions 212, 340 and 468.
    const Bytes file = firmwareFile(v1931, "SCR-A", 176, 300);
    ASSERT_TRUE(update(file).ok());
    settleProgress();

    const auto taken = firmware();
    EXPECT_EQ(taken.header, slice(file, 0, 212));
    EXPECT_THAT(taken.blocks, testing::ElementsAre(FirmwareBlock{0, slice(file, 212, 128)},
                                                   FirmwareBlock{128, slice(file, 340, 128)},
                                                   FirmwareBlock{256, slice(file, 468, 44)}));
    EXPECT_EQ(taken.ends, 1);
    // Phase 2 is reported before each block with the body bytes already sent over the size of the
    // whole file, so it gets to 256 / 512 and phase 4 then jumps to 1.
    EXPECT_THAT(calls, testing::ElementsAre(Progress{0, 0.0f}, Progress{2, 0.0f},
                                            Progress{2, 128.0f / 512}, Progress{2, 256.0f / 512},
                                            Progress{4, 1.0f}, Progress{3, 1.0f}));
    EXPECT_FALSE(driver->isPoweredOn());
    EXPECT_FALSE(jack.reader().isAwake()) << "the reader got the power-off command";
    const auto commands = jack.reader().commands();
    ASSERT_FALSE(commands.empty());
    EXPECT_EQ(commands.back().subCommand, 3);
}

TEST_F(FirmwareWithSimulatedReader, AnOldReaderTakingANewFileGetsItsOwnNameInTheHeader) {
    // The name is replaced only when the reader is v1930 and the file v1931. The explicit length
    // of 16 keeps the zero padding, which a plain string literal would lose at its first zero.
    const struct {
        std::array<uint8_t, 4> reader;
        std::array<uint8_t, 4> file;
        std::string name;
    } cases[] = {
        {v1930, v1931, "DATECS Audio-SCR"},
        {v1931, v1931, std::string("SCR-A\0\0\0\0\0\0\0\0\0\0\0", 16)},
        {v1930, v1930, std::string("SCR-A\0\0\0\0\0\0\0\0\0\0\0", 16)},
    };
    for (const auto& c : cases) {
        setReaderVersion(c.reader);
        // Needed in every round, because a finished update leaves the reader powered off.
        powerOn();
        ASSERT_TRUE(update(firmwareFile(c.file, "SCR-A", 176, 300)).ok());
        const auto header = firmware().header;
        ASSERT_TRUE(header);
        // The name takes 16 bytes of the header, from position 12.
        EXPECT_EQ(slice(*header, 12, 16), platform::bytesOf(c.name)) << c.reader[0];
    }
}

TEST_F(FirmwareWithSimulatedReader, AnUnfitFileIsRefusedWithFourBeforeAnythingIsSent) {
    powerOn();
    Bytes magic0012 = firmwareFile(v1931, "SCR-A", 176, 300);
    magic0012[3] = '2';
    Bytes longer = firmwareFile(v1931, "SCR-A", 176, 300);
    longer.push_back(0x00);
    const struct {
        const char* what;
        Bytes file;
    } cases[] = {
        {"511 bytes", firmwareFile(v1931, "SCR-A", 175, 300)},
        {"starts 0012", magic0012},
        {"one byte longer than 36 + A + B", longer},
        {"header of 505 bytes, beyond one command", firmwareFile(v1931, "SCR-A", 469, 7)},
        {"no body: a 512-byte header", firmwareFile(v1931, "SCR-A", 476, 0)},
        {"empty", {}},
    };
    for (const auto& c : cases) {
        auto result = update(c.file);
        ASSERT_FALSE(result.ok()) << c.what;
        EXPECT_EQ(result.error().code, payment::ASCStatus_STATUS_INVALID_COMMAND_DATA) << c.what;
        EXPECT_EQ(result.error().description, "ASCStatus_STATUS_INVALID_COMMAND_DATA");
    }
    EXPECT_FALSE(driver->getFirmwareFileInformation(magic0012));
    // Gives a progress call posted by mistake the chance to arrive before `calls` is found empty.
    settleProgress();
    EXPECT_TRUE(jack.reader().commands().empty());
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(driver->isPoweredOn());
}

TEST_F(FirmwareWithSimulatedReader, AReaderThatDoesNotIdentifyItselfFailsWithMinusThree) {
    powerOn();
    // Silenced only after the power-on, which needs the reader's answers.
    jack.reader().setKnobs({.silentCommands = kAlways});
    auto result = update(firmwareFile(v1931, "SCR-A", 176, 300));
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().code, payment::ASCStatus_STATUS_COMMUNICATION_ERROR);
    settleProgress();
    // Looks at the update commands alone, since the attempt to identify the reader may itself be
    // on record.
    EXPECT_TRUE(updateCommandsSent().empty());
    EXPECT_TRUE(calls.empty());
}

TEST_F(FirmwareWithSimulatedReader, ARefusedBlockEndsTheUpdateWithItsStatusAndNoEndCommand) {
    powerOn();
    auto contents = jack.reader().contents();
    // Blocks count from 0, so the first is taken and the second refused. The phase-2 call at 128 /
    // 512 belongs to the refused block, and phase 3 follows without phase 4.
    contents.firmware.refusedBlock = 1;
    contents.firmware.refusalStatus = payment::ASCStatus_STATUS_INVALID_COMMAND_SEQUENCE;
    jack.reader().setContents(contents);
    auto result = update(firmwareFile(v1931, "SCR-A", 176, 300));
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().code, payment::ASCStatus_STATUS_INVALID_COMMAND_SEQUENCE);
    settleProgress();
    EXPECT_EQ(firmware().blocks.size(), 1u);
    EXPECT_EQ(firmware().ends, 0);
    EXPECT_THAT(calls, testing::ElementsAre(Progress{0, 0.0f}, Progress{2, 0.0f},
                                            Progress{2, 128.0f / 512}, Progress{3, 1.0f}));
    EXPECT_FALSE(driver->isPoweredOn());
}

TEST_F(FirmwareWithSimulatedReader, AStoppedUpdateSendsNoEndCommandAndFailsAsStopped) {
    powerOn();
    // The stop is asked for in the call that announces block 0; that block is still sent, and the
    // update ends before block 1.
    stopAtFirstBlock = true;
    auto result = update(firmwareFile(v1931, "SCR-A", 176, 300));
    ASSERT_FALSE(result.ok()) << "a stopped update is no success";
    EXPECT_EQ(result.error().code, AudioSmartCardReader::kFirmwareUpdateStopped);
    EXPECT_EQ(result.error().description, "Firmware update stopped");
    settleProgress();
    EXPECT_EQ(firmware().blocks.size(), 1u) << "the block under way still goes";
    EXPECT_EQ(firmware().ends, 0);
    EXPECT_THAT(calls,
                testing::ElementsAre(Progress{0, 0.0f}, Progress{2, 0.0f}, Progress{3, 1.0f}));
    EXPECT_FALSE(driver->isPoweredOn());
}

TEST_F(FirmwareWithSimulatedReader, TheCompletionFormPassesItsOwnStatusAndEndsWithPhaseThree) {
    powerOn();
    // Hides the fixture's member of the same name, as this form reports a status with each phase.
    std::vector<std::pair<int64_t, int>> calls;
    driver->updateFirmware(firmwareFile(v1931, "SCR-A", 176, 300),
                           [&](int64_t status, int phase, float, bool* stop) {
                               *stop = false;
                               calls.emplace_back(status, phase);
                           });
    // Phase 3 is the last call, so waiting for it also ensures that no completion is left holding
    // a reference to the local list.
    EXPECT_TRUE(pumpUntil([&] { return !calls.empty() && calls.back().second == 3; }));
    EXPECT_THAT(calls, testing::ElementsAre(
                           std::pair<int64_t, int>{100, 0}, std::pair<int64_t, int>{100, 2},
                           std::pair<int64_t, int>{100, 2}, std::pair<int64_t, int>{100, 2},
                           std::pair<int64_t, int>{100, 4}, std::pair<int64_t, int>{100, 3}));

    calls.clear();
    // 511 bytes are refused for their size. The first update has switched the reader off, and the
    // answer is still 4, so the file's fault is what gets reported.
    driver->updateFirmware(Bytes(511, 0x30), [&](int64_t status, int phase, float, bool*) {
        calls.emplace_back(status, phase);
    });
    EXPECT_TRUE(pumpUntil([&] { return !calls.empty(); }));
    EXPECT_THAT(calls, testing::ElementsAre(std::pair<int64_t, int>{4, 3}))
        << "a refused update still tells its end";
}

TEST_F(FirmwareWithSimulatedReader, ANormalCommandFromAnotherThreadDuringTheUpdateIsBusy) {
    powerOn();
    // Long enough that the other command cannot wait for its end: the command lock gives up
    // after 10 s.
    const Bytes file = firmwareFile(v1931, "SCR-A", 176, 128 * 160);
    auto updating = start([this, file] { return driver->updateFirmware(file, recorder()); });
    // Waits until the reader has the header, so the update is known to be under way when the other
    // command is started.
    ASSERT_TRUE(pumpUntil([this] { return firmware().header.has_value(); }));
    const double asked = seconds();
    auto other = start([this] { return driver->test(); });
    ASSERT_TRUE(pumpUntilReady(other));
    auto result = other.get();
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().code, payment::ASCStatus_STATUS_BUSY);
    // A wait of zero only looks at the future: the update must still be running when the busy
    // answer arrives, or the refusal would prove nothing.
    EXPECT_FALSE(updating.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
        << "refused while the update ran, " << seconds() - asked << " s after asking";
    ASSERT_TRUE(pumpUntilReady(updating));
    EXPECT_TRUE(updating.get().ok());
    // Checked after the update has ended, so a command merely held back until then would be found
    // too.
    for (const auto& c : jack.reader().commands()) {
        EXPECT_FALSE(c.type == 1 && c.subCommand == 0xFF) << "the busy command never went out";
    }
}

} // namespace
} // namespace ascsim
