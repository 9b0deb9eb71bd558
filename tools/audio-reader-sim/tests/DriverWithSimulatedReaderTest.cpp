/*
 * Runs the audio reader driver against an emulated reader and checks its timing, retries, error
 * codes and decoding. A test starts a driver call on a thread of its own while the test thread
 * plays the jack and moves the virtual clock; without that the call could not finish. Knobs set on
 * the reader beforehand make it silent, refusing or faulty, and afterwards the test looks at the
 * reader's command record, the driver's state or the plug counts. Times are virtual seconds that
 * move in blocks of 10 ms, which is why bounds allow for a block or two.
 */
#include "payment/AudioReaderSDK/ASCStatus.h"
#include "tools/audio-reader-sim/tests/DriverFixture.h"

#include <gmock/gmock.h>

namespace ascsim {
namespace {

using platform::Bytes;
using platform::bytesFromHex;

struct DriverWithSimulatedReader : DriverFixture {
    // Past the settle time after the plug-in.
    void settle() { loop.advance(std::chrono::seconds(2)); }

    // Gets the settle time out of the way, so the wake-up does not wait for it. A failed ASSERT
    // leaves this helper, not the test that called it.
    void powerOn() {
        settle();
        auto on = run([this] { return driver->powerOn(); });
        ASSERT_TRUE(on.ok());
    }

    bool toneHeard() { return jack.sim().wakeTonesHeard() > 0; }

    // Looks without waiting: a blocking get() on the test thread would stop the jack and the clock
    // that the driver's thread needs.
    template <typename Future> static bool ready(Future& future) {
        return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    }
};

void expectError(const platform::Error& error, int code) {
    EXPECT_EQ(error.code, code);
    EXPECT_EQ(error.description, payment::NSStringFromASCStatus(code));
}

// The tone is heard within its first 256 samples, inside the block after the one it starts in.
constexpr double toneHearing = 0.02;
constexpr double oneBlock = 0.01;
// Room for a thread woken from a write that runs late on a busy machine (see DriverFixture):
// while it has not reached its next wait the test's steps move time on, so a late thread's
// next deadline moves with it. The early bounds are the exact ones.
constexpr double lateWake = 5.0;

TEST_F(DriverWithSimulatedReader, PowerOnPlaysTheWakeToneAndTheSynMakesTheReaderReady) {
    ASSERT_EQ(plugs->plugIns, 1);
    settle();
    const double called = seconds();
    auto on = start([this] { return driver->powerOn(); });
    // With time held only audio moves, so a tone that first needed a wait on the clock could not
    // come.
    EXPECT_TRUE(withTimeHeld([&] { return toneHeard(); }))
        << "long after the settle time the tone goes out at once";
    EXPECT_EQ(seconds(), called);
    EXPECT_TRUE(pumpUntilReady(on));
    EXPECT_TRUE(on.get().ok());
    EXPECT_TRUE(driver->isPoweredOn());
    EXPECT_TRUE(driver->isKeepAliveRunning());

    EXPECT_TRUE(run([this] { return driver->powerOn(); }).ok());
    EXPECT_EQ(jack.sim().wakeTonesHeard(), 1u) << "a ready reader is not woken again";
}

TEST_F(DriverWithSimulatedReader, PowerOnSoonAfterPlugInWaitsForTheSettleTime) {
    const double pluggedIn = seconds();
    loop.advance(std::chrono::milliseconds(200));
    auto on = start([this] { return driver->powerOn(); });
    // The settle time counts from the plug-in, not from the call: called at 0.2 s, the driver
    // still has half a second to wait.
    EXPECT_TRUE(happensBetween([&] { return toneHeard(); }, pluggedIn + 0.7,
                               pluggedIn + 0.7 + toneHearing));
    EXPECT_TRUE(pumpUntilReady(on));
    EXPECT_TRUE(on.get().ok());
}

TEST_F(DriverWithSimulatedReader, AReaderThatNeverSendsSynFailsPowerOnAfterOneSecond) {
    jack.reader().setKnobs({.deafToWakeTone = true});
    settle();
    const double called = seconds();
    auto on = start([this] { return driver->powerOn(); });
    ASSERT_TRUE(withTimeHeld([&] { return toneHeard(); }));
    // Time was held until the tone was heard, so `called` is still the present; the result is due
    // 0.99 s to 1.02 s after it.
    EXPECT_TRUE(happensBetween([&] { return ready(on); }, called + 1.0 - oneBlock,
                               called + 1.0 + toneHearing));
    auto result = on.get();
    ASSERT_FALSE(result.ok());
    expectError(result.error(), payment::ASCStatus_STATUS_TIMEOUT);
    EXPECT_FALSE(driver->isPoweredOn());
    EXPECT_FALSE(driver->isKeepAliveRunning());
}

// Each attempt waits the command's 0.7 s after its frame has been played; the reader hears the
// frame when its burst has ended, within a block of the driver's write returning. The late bound
// has room for a driver thread that a busy machine wakes late from its write: its wait then
// starts late.
TEST_F(DriverWithSimulatedReader, SilenceGivesThreeAttemptsOfTheSameFrameThenTheTimeout) {
    powerOn();
    jack.reader().setKnobs({.silentCommands = kAlways});
    auto result = start([this] { return driver->getKeyVersion(); });
    auto heard = [&](size_t n) {
        return jack.reader().commands().size() >= n;
    };
    ASSERT_TRUE(pumpUntil([&] { return heard(1); }));
    // Each wait is measured from when the frame before it was heard, so lateness in one round does
    // not add to the next.
    double attempt = seconds();
    for (size_t n = 2; n <= 3; ++n) {
        SCOPED_TRACE(n);
        ASSERT_TRUE(happensBetween([&] { return heard(n); }, attempt + 0.7 - 2 * oneBlock,
                                   attempt + 0.7 + lateWake));
        attempt = seconds();
    }
    EXPECT_TRUE(happensBetween([&] { return ready(result); }, attempt + 0.7 - 2 * oneBlock,
                               attempt + 0.7 + lateWake));
    auto version = result.get();
    ASSERT_FALSE(version.ok());
    expectError(version.error(), payment::ASCStatus_STATUS_TIMEOUT);
    const auto commands = jack.reader().commands();
    // The time-out came after the third wait, without a fourth frame. Equal frames also mean an
    // equal toggle.
    ASSERT_EQ(commands.size(), 3u);
    EXPECT_EQ(commands[1].frame, commands[0].frame);
    EXPECT_EQ(commands[2].frame, commands[0].frame);
}

// Every status the reader answers with ends the command at once with that code and its name;
// the toggle moves on as after any answer.
TEST_F(DriverWithSimulatedReader, AReaderStatusEndsTheCommandAtOnce) {
    powerOn();
    for (uint8_t status : {1, 4, 7, 16, 22, 90, 128}) {
        SCOPED_TRACE(static_cast<int>(status));
        jack.reader().clearRecord();
        // Refuses one command. The next goes through, so the record holds two frames where a retry
        // would make three.
        jack.reader().setKnobs({.statusCommands = 1, .status = status});
        auto refused = run([this] { return driver->getKeyVersion(); });
        ASSERT_FALSE(refused.ok());
        expectError(refused.error(), status);
        auto next = run([this] { return driver->getKeyVersion(); });
        ASSERT_TRUE(next.ok());
        const auto commands = jack.reader().commands();
        ASSERT_EQ(commands.size(), 2u) << "no retry";
        // An answer, even a refusal, moves the toggle on; after silence or a bad checksum the same
        // frame goes out again.
        EXPECT_NE(commands[1].toggle, commands[0].toggle);
    }
}

TEST_F(DriverWithSimulatedReader, ACorruptChecksumIsRetriedWithTheSameToggle) {
    powerOn();
    jack.reader().setKnobs({.corruptChecksums = 1});
    auto version = run([this] { return driver->getKeyVersion(); });
    ASSERT_TRUE(version.ok());
    EXPECT_EQ(*version, jack.reader().contents().keyVersion);
    const auto commands = jack.reader().commands();
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[1].frame, commands[0].frame);
}

TEST_F(DriverWithSimulatedReader, UnpluggingGivesTheNoHeadsetCode) {
    powerOn();
    jack.unplug();
    // The plug notice comes through the main queue, so the jack is pumped until it arrives before
    // the state is checked.
    ASSERT_TRUE(pumpUntil([&] { return plugs->unplugs == 1; }));
    EXPECT_FALSE(driver->isPoweredOn());
    auto result = run([this] { return driver->getKeyVersion(); });
    ASSERT_FALSE(result.ok());
    expectError(result.error(), payment::ASCStatus_NO_DEVICE_PLUGGED_IN);
    auto on = run([this] { return driver->powerOn(); });
    ASSERT_FALSE(on.ok());
    expectError(on.error(), payment::ASCStatus_NO_DEVICE_PLUGGED_IN);
}

// Two zero bytes, then 0.02 s with the lock held and 0.5 s of waiting, until two minutes pass
// without a command.
TEST_F(DriverWithSimulatedReader, KeepAliveRunsAtItsIntervalAndStopsAfterTwoIdleMinutes) {
    powerOn();
    const double poweredOn = seconds();
    // The wake-up leaves noise of its own, heard in pieces around the first keep-alive bytes.
    size_t stray = 0;
    // Lets three rises of the count pass, so that the intervals below are measured from one
    // keep-alive pair to the next.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(pumpUntil([&] { return jack.reader().strayBytes() > stray; }));
        stray = jack.reader().strayBytes();
    }
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        stray = jack.reader().strayBytes();
        const double last = seconds();
        // 0.02 s + 0.5 s = 0.52 s between pairs; two blocks less make the early bound 0.50 s.
        ASSERT_TRUE(happensBetween([&] { return jack.reader().strayBytes() > stray; },
                                   last + 0.52 - 2 * oneBlock, last + 0.52 + lateWake));
        EXPECT_EQ(jack.reader().strayBytes() - stray, 2u) << "two zero bytes each time";
    }

    // The end may be noticed one interval late, hence 120.52. Two minutes are 12000 blocks, within
    // the 20000 that happensBetween steps at most; a longer idle time has to fit there too.
    EXPECT_TRUE(happensBetween([&] { return !driver->isKeepAliveRunning(); },
                               poweredOn + 120.0 - oneBlock, poweredOn + 120.52 + lateWake));
    EXPECT_TRUE(driver->isPoweredOn());
    EXPECT_TRUE(run([this] { return driver->getKeyVersion(); }).ok())
        << "commands still go out after the keep-alive ended";
}

TEST_F(DriverWithSimulatedReader, DeviceInformationDecodesAsTheReaderSendsIt) {
    powerOn();
    auto info = run([this] { return driver->getDeviceInfo(); });
    ASSERT_TRUE(info.ok());
    EXPECT_EQ(info->ident, "SCR-A audio reader");
    EXPECT_EQ(info->firmwareVersion, 1931);
    EXPECT_EQ(info->firmwareVersionString, "1.931");
    EXPECT_EQ(info->serialNumber, "12345");
    EXPECT_FLOAT_EQ(info->batteryVoltage, 3.7f);
    EXPECT_FLOAT_EQ(info->batteryCapacity, 0.85f);
    EXPECT_EQ(info->batteryChargingState, 1);
    // The driver keeps whole tenths of a volt: 3.7 V gives 37.
    EXPECT_EQ(driver->batteryVoltage(), 37);
}

TEST_F(DriverWithSimulatedReader, AShortBatteryReplyAndNoSerialNumber) {
    AudioReaderContents contents;
    // Neither reply fails the call: voltage and capacity fall back to zero and the serial number
    // to an empty string, while the charging state reads 2. The voltage the driver keeps is zero
    // too.
    contents.battery = bytesFromHex("03 07 55 01");
    contents.serialNumber = bytesFromHex("FF 00 00");
    jack.reader().setContents(contents);
    powerOn();
    auto info = run([this] { return driver->getDeviceInfo(); });
    ASSERT_TRUE(info.ok());
    EXPECT_EQ(info->serialNumber, "");
    EXPECT_EQ(info->batteryVoltage, 0.0f);
    EXPECT_EQ(info->batteryCapacity, 0.0f);
    EXPECT_EQ(info->batteryChargingState, 2);
    EXPECT_EQ(driver->batteryVoltage(), 0);
}

TEST_F(DriverWithSimulatedReader, CustomDataIsWrittenPaddedAndReadBack) {
    powerOn();
    const Bytes data = bytesFromHex("11 22 33 44 55");
    ASSERT_TRUE(run([&] { return driver->sysWriteCustomDataToAddress(0x0102, data); }).ok());
    Bytes padded = data;
    padded.resize(128, 0x00);
    EXPECT_EQ(jack.reader().contents().customData[0x0102], padded);
    auto read = run([&] { return driver->sysReadCustomDataFromAddress(0x0102, 5); });
    ASSERT_TRUE(read.ok());
    // The length asked for does not cut the answer, and all 128 bytes come back. Nor is it sent:
    // the command carries just the address, high byte first.
    EXPECT_EQ(*read, padded);
    EXPECT_EQ(jack.reader().commands().back().data, bytesFromHex("01 02"));

    jack.reader().clearRecord();
    // Called without run because it has to return before audio goes out; a call that reached the
    // reader would wait here with nobody playing the jack. 129 is one byte more than the padded
    // size.
    auto tooLong = driver->sysWriteCustomDataToAddress(0, Bytes(129, 0x01));
    ASSERT_FALSE(tooLong.ok());
    EXPECT_EQ(tooLong.error().code, -9);
    EXPECT_EQ(tooLong.error().description, "Invalid argument: data");
    EXPECT_TRUE(jack.reader().commands().empty());
}

TEST_F(DriverWithSimulatedReader, KeysReaderIdentityAndTheRsaBlock) {
    powerOn();
    const Bytes keyBlock = bytesFromHex("A0 A1 A2 A3 A4 A5 A6 A7");
    ASSERT_TRUE(run([&] { return driver->setKey(keyBlock); }).ok());
    EXPECT_EQ(jack.reader().contents().keyBlock, keyBlock);
    const Bytes id = bytesFromHex("C0 FF EE");
    ASSERT_TRUE(run([&] { return driver->sysSetReaderID(id); }).ok());
    ASSERT_TRUE(run([&] { return driver->sysActivateReaderByID(id); }).ok());
    EXPECT_EQ(jack.reader().contents().activatedReaderID, id);

    auto block = run([&] { return driver->getRSABlock(7, std::string("SN-1")); });
    ASSERT_TRUE(block.ok());
    const Bytes reply = jack.reader().contents().rsaReply;
    // The two leading bytes of the reply are not part of the block: 258 arrive, and 256 are
    // returned and stored with the version and serial number given in the call.
    const Bytes expected(reply.begin() + 2, reply.end());
    EXPECT_EQ(block->size(), 256u);
    EXPECT_EQ(*block, expected);
    EXPECT_EQ(driver->keyStore().rsaBlock(), expected);
    EXPECT_EQ(driver->keyStore().keyVersion(), 7);
    EXPECT_EQ(driver->keyStore().deviceSerial(), "SN-1");
    // The new version replaces the stored one, and a call without a serial number clears SN-1
    // instead of keeping it.
    ASSERT_TRUE(run([&] { return driver->getRSABlock(8, std::nullopt); }).ok());
    EXPECT_EQ(driver->keyStore().keyVersion(), 8);
    EXPECT_EQ(driver->keyStore().deviceSerial(), std::nullopt);
}

} // namespace
} // namespace ascsim
