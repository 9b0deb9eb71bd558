/*
 * Exercises the driver's magnetic-head calls, which travel to the head as frames inside the
 * reader's command 2/9. The fixture powers the reader on and clears its record, so headFrames()
 * lists only what the test itself caused. Tests shape the head's replies through changeHead(),
 * call the driver through run(), and read the resulting state with head(). One test also collects
 * the log output in variables at namespace scope to check what is printed.
 */
#include "payment/AudioReaderSDK/ASCError.h"
#include "platform/foundation/Log.h"
#include "tools/audio-reader-sim/tests/DriverFixture.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <mutex>
#include <string>

namespace ascsim {
namespace {

using platform::Bytes;
using platform::bytesFromHex;

struct MagneticHeadWithSimulatedReader : DriverFixture {
    void SetUp() override {
        loop.advance(std::chrono::seconds(2));
        ASSERT_TRUE(run([this] { return driver->powerOn(); }).ok());
        // Power-on sends commands of its own; left in the record, they would fail the type and
        // sub-command checks in headFrames().
        jack.reader().clearRecord();
    }

    void changeHead(const std::function<void(MagneticHeadContents&)>& change) {
        // The change is applied to a copy, which is then written back whole, so the rest of the
        // reader's contents stay as they are.
        auto contents = jack.reader().contents();
        change(contents.magneticHead);
        jack.reader().setContents(contents);
    }

    MagneticHeadContents head() { return jack.reader().contents().magneticHead; }

    // The head frames the reader received, each checked to have come as command 2/9.
    std::vector<std::string> headFrames() {
        std::vector<std::string> frames;
        for (const auto& command : jack.reader().commands()) {
            // These checks do not stop the loop, so a command of another kind is reported and its
            // data still appears in the returned list.
            EXPECT_EQ(command.type, 2);
            EXPECT_EQ(command.subCommand, 9);
            frames.push_back(platform::hexString(command.data));
        }
        return frames;
    }
};

// Checks all three parts of an error together; the text must be the one the SDK gives for the same
// code.
void expectHeadError(const platform::Error& error, int code) {
    EXPECT_EQ(error.domain, payment::kASCErrorDomain);
    EXPECT_EQ(error.code, code);
    EXPECT_EQ(error.description, payment::PREFIX_getErrorDescription(code));
}

TEST_F(MagneticHeadWithSimulatedReader, HeadRepliesGiveTheirCodesAndTexts) {
    struct Case {
        const char* name;
        std::function<void(MagneticHeadContents&)> knob;
        AudioReaderKnobs reader;
        int code;
    };
    // A status from the head becomes -11000 minus the status, so 21 gives -11021. A reply of three
    // bytes gives -11005. A header that announces 0x0A = 10 bytes with only six behind it gives
    // -6, as does a body missing one byte. A status from the reader itself gives -11005 whatever
    // its number, here 7.
    const Case cases[] = {
        {"syntax error", [](auto& h) { h.status = 4; }, {}, -11004},
        {"tampered", [](auto& h) { h.status = 21; }, {}, -11021},
        {"no data", [](auto& h) { h.status = 6; }, {}, -11006},
        {"three bytes", [](auto& h) { h.rawReply = bytesFromHex("51 00 00"); }, {}, -11005},
        {"short body",
         [](auto& h) { h.rawReply = bytesFromHex("51 00 00 0A 01 02 03 04 05 06"); },
         {},
         -6},
        {"body cut", [](auto& h) { h.missingBytes = 1; }, {}, -6},
        {"reader status", [](auto&) {}, {.statusCommands = 1, .status = 7}, -11005},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        changeHead([&](auto& h) {
            // Starts from default contents so that a status or raw reply set by an earlier case
            // does not carry over into this one.
            h = MagneticHeadContents{};
            c.knob(h);
        });
        jack.reader().setKnobs(c.reader);
        auto tracks = run([this] { return driver->emsrGetTracksRead(); });
        ASSERT_FALSE(tracks.ok());
        expectHeadError(tracks.error(), c.code);
    }
    // The head is back to its defaults, and the one refused command of the last case is used up,
    // so the same call now succeeds: an earlier error leaves nothing behind in the driver.
    changeHead([](auto& h) { h = MagneticHeadContents{}; });
    auto tracks = run([this] { return driver->emsrGetTracksRead(); });
    ASSERT_TRUE(tracks.ok());
    EXPECT_EQ(*tracks, 3);
}

TEST_F(MagneticHeadWithSimulatedReader, DeviceAndKeysInformation) {
    auto info = run([this] { return driver->emsrGetDeviceInfo(); });
    ASSERT_TRUE(info.ok());
    EXPECT_EQ(info->ident(), "EMSR-SIM");
    EXPECT_EQ(info->securityVersionString(), "2.05");
    EXPECT_EQ(info->firmwareVersionString(), "11.07");
    EXPECT_EQ(info->serialNumberString(), "454D5352000000070000000000000000");
    // One call sends two frames. This has to be checked before the calls below, which add frames
    // of their own to the same record.
    EXPECT_THAT(headFrames(), testing::ElementsAre("01 00 00 01 01", "02 00 00 01 0C"));

    auto keys = run([this] { return driver->emsrGetKeysInfo(); });
    ASSERT_TRUE(keys.ok());
    ASSERT_EQ(keys->keys().size(), 2u);
    EXPECT_EQ(keys->keys()[0].keyName, "AES256 Encryption");
    EXPECT_EQ(keys->keys()[1].keyName, "DUKPT");
    EXPECT_EQ(keys->getKeyVersion(0x20), 0x01000003);
    // A key the head does not list has version 0.
    EXPECT_EQ(keys->getKeyVersion(0x02), 0);

    // In these one-line checks the fallback differs from the expected value, so a failed call also
    // fails the check.
    EXPECT_EQ(run([this] { return driver->emsrGetKeyVersion(0x20); }).valueOr(0), 0x01000003);
    EXPECT_EQ(run([this] { return driver->emsrGetDeviceModel(); }).valueOr(""), "EMSR-SIM");
    EXPECT_EQ(run([this] { return driver->emsrGetFirmwareVersion(); }).valueOr(0), 205);
    EXPECT_EQ(run([this] { return driver->emsrGetSecurityVersion(); }).valueOr(0), 205);
    EXPECT_EQ(run([this] { return driver->emsrGetSerialNumber(); }).valueOr({}),
              head().serialNumber);
    EXPECT_EQ(run([this] { return driver->emsrGetDUKPTSerial(); }).valueOr({}), head().dukptSerial);
    EXPECT_THAT(run([this] { return driver->emsrGetSupportedEncryptions(); }).valueOr({}),
                testing::ElementsAre(0, 1, 2, 4));
    // The fallback is true, so a call that fails counts as tampered and cannot pass for a good
    // answer.
    EXPECT_FALSE(run([this] { return driver->emsrIsTampered(); }).valueOr(true));
}

TEST_F(MagneticHeadWithSimulatedReader, SettingsAndKeysReachTheHeadUnchanged) {
    EXPECT_TRUE(run([this] { return driver->emsrEnable(true); }).ok());
    EXPECT_TRUE(
        run([this] { return driver->emsrConfigMaskedDataShowExpiration(true, 6, 2); }).ok());
    EXPECT_TRUE(run([this] { return driver->emsrSetEncryption(4, {0x01}); }).ok());
    const Bytes keyBlock = bytesFromHex("A1 00 20 11 22 33 44 55 66 77 88 99 AA BB CC DD EE FF");
    EXPECT_TRUE(run([this, keyBlock] { return driver->emsrLoadKey(keyBlock); }).ok());
    EXPECT_TRUE(run([this] { return driver->emsrCheckCardRead(); }).ok());

    const auto h = head();
    EXPECT_TRUE(h.enabled);
    EXPECT_EQ(h.maskedData, bytesFromHex("01 06 02"));
    EXPECT_EQ(h.encryption, 4);
    ASSERT_EQ(h.keyBlocks.size(), 1u);
    EXPECT_EQ(h.keyBlocks[0], keyBlock);
    // The fourth byte counts the bytes after it: 02 for 01 01, 04 for 34 01 06 02, and 0x12 = 18
    // for the key block, which follows with nothing added.
    EXPECT_THAT(headFrames(), testing::ElementsAre("51 00 00 02 01 01", "51 00 00 04 34 01 06 02",
                                                   "51 00 00 03 31 04 01",
                                                   "51 00 00 12 " + platform::hexString(keyBlock),
                                                   "51 00 00 01 02"));
    // Comes after the frame check because reading the card data sends a further frame.
    EXPECT_EQ(run([this] { return driver->emsrGetEncryptedCardData(); }).valueOr({}),
              h.encryptedCardData);
}

// The log sink is a free function, so the lines it collects are kept at namespace scope. The mutex
// guards both the appending and the search.
std::mutex consoleMutex;
std::string console;

void keepConsole(std::string_view line) {
    std::lock_guard lock(consoleMutex);
    console += line;
    // The line break keeps the end of one line and the start of the next from forming a match that
    // was never printed.
    console += '\n';
}

// Keys loaded into the head and the card data it hands out never reach the console, in any
// spelling.
TEST_F(MagneticHeadWithSimulatedReader, KeysAndCardDataStayOffTheConsole) {
    platform::setLogSink(&keepConsole);
    const Bytes keyBlock = bytesFromHex("A1 00 20 5E C2 E7 5E C2 E7 5E C2 E7 5E C2 E7 5E C2 E7");
    // Expectations rather than assertions are used while the sink is installed: an assertion would
    // return early and leave the sink in place for later tests.
    EXPECT_TRUE(run([this, keyBlock] { return driver->emsrLoadInitialKey(keyBlock); }).ok());
    auto data = run([this] { return driver->emsrGetEncryptedCardData(); });
    EXPECT_TRUE(data.ok());
    platform::setLogSink(nullptr);
    std::lock_guard lock(consoleMutex);
    // Each secret is looked for as spaced hex, as hex without spaces and as raw text. Empty card
    // data cannot slip through, because searching for an empty string finds it at position 0 and
    // fails the check.
    for (const Bytes& secret : {keyBlock, head().encryptedCardData}) {
        const std::string hex = platform::hexString(secret);
        std::string compact;
        std::copy_if(hex.begin(), hex.end(), std::back_inserter(compact),
                     [](char c) { return c != ' '; });
        EXPECT_EQ(console.find(hex), std::string::npos);
        EXPECT_EQ(console.find(compact), std::string::npos);
        EXPECT_EQ(console.find(platform::textOf(secret)), std::string::npos);
    }
}

TEST_F(MagneticHeadWithSimulatedReader, FirmwareUpdateCarriesEveryBlock) {
    const std::string name = "EMSR            ";
    // A header of 52 bytes followed by 600 bytes of firmware. The header starts with the model
    // name padded with spaces, which are absent from the model reported below.
    Bytes file(52 + 600, 0x5A);
    std::copy(name.begin(), name.end(), file.begin());
    // The revision is stored low byte first: 07 then 03 reads as 3.07, or 3 * 100 + 7 = 307 as a
    // number.
    file[16] = 0x07;
    file[17] = 0x03;
    auto information = driver->emsrGetFirmwareInformation(file);
    ASSERT_TRUE(information.ok());
    EXPECT_EQ(information->deviceModel, "EMSR");
    EXPECT_EQ(information->firmwareRevision, "3.07");
    EXPECT_EQ(information->firmwareRevisionNumber, 307);
    EXPECT_TRUE(jack.reader().commands().empty()) << "the file alone is read";

    ASSERT_TRUE(run([this, file] { return driver->emsrUpdateFirmware(file); }).ok());
    const auto h = head();
    // 600 bytes go out as 256 + 256 + 88. The first block starts at byte 52, so the header is not
    // sent to the head.
    ASSERT_EQ(h.firmwareBlocks.size(), 3u);
    EXPECT_EQ(h.firmwareBlocks[0], Bytes(file.begin() + 52, file.begin() + 52 + 256));
    EXPECT_EQ(h.firmwareBlocks[2].size(), 600u - 512);
    EXPECT_TRUE(h.firmwareFinished);

    // Ten bytes cannot hold the header, so the file is refused as an invalid argument.
    auto tooShort = driver->emsrGetFirmwareInformation(Bytes(10, 0x20));
    ASSERT_FALSE(tooShort.ok());
    expectHeadError(tooShort.error(), -9);
}

} // namespace
} // namespace ascsim
