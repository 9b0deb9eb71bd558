/*
 * Runs the driver's barcode scan against the simulated reader, from the start command through the
 * polling loop to the delegate. The tests queue scans or refusals in the reader's contents, move
 * simulated time on until a condition holds, then compare the reader's counters of starts, polls
 * and stops with what the listener received. To show that polling has ended, some take the poll
 * count, step on and expect it unchanged.
 */
#include "payment/AudioReaderSDK/ASCStatus.h"
#include "payment/AudioReaderSDK/tests/BarcodeRecorder.h"
#include "tools/audio-reader-sim/AudioReaderSystem.h"
#include "tools/audio-reader-sim/tests/DriverFixture.h"

#include <gmock/gmock.h>

namespace ascsim {
namespace {

using payment::test::barcodeReply;
using platform::Bytes;
using platform::bytesOf;

struct BarcodeWithSimulatedReader : DriverFixture {
    // The listener's member initialiser has run before this body, so the delegate is set before a
    // scan can start.
    BarcodeWithSimulatedReader() {
        driver->setDelegate(listener);
        loop.runPending();
    }

    // A scan loop left running would poll a reader that is powered off at the end.
    ~BarcodeWithSimulatedReader() override {
        if (driver->isBarcodeScanLoopRunning()) {
            (void)run([this] { return driver->barStopScan(); });
            pumpUntil([this] { return !driver->isBarcodeScanLoopRunning(); });
        }
    }

    // Clears the record after power-on, so the first command a test finds is its own. A failed
    // ASSERT in here leaves this helper, not the test that called it.
    void powerOn() {
        loop.advance(std::chrono::seconds(2));
        ASSERT_TRUE(run([this] { return driver->powerOn(); }).ok());
        jack.reader().clearRecord();
    }

    // A copy taken at the moment of the call; a condition that waits for a counter has to call it
    // again on each pass.
    BarcodeContents barcode() { return jack.reader().contents().barcode; }

    void change(const std::function<void(BarcodeContents&)>& edit) {
        auto contents = jack.reader().contents();
        edit(contents.barcode);
        jack.reader().setContents(contents);
    }

    void queueScan(const Bytes& reply) {
        change([&](BarcodeContents& b) { b.scans.push_back(reply); });
    }

    bool loopEnded() { return !driver->isBarcodeScanLoopRunning(); }

    std::shared_ptr<payment::test::BarcodeRecorder> listener =
        std::make_shared<payment::test::BarcodeRecorder>();
};

TEST_F(BarcodeWithSimulatedReader, AScannedCodeReachesTheDelegateWithItsTypeAndTheLoopEnds) {
    // Types 14 and 84 are the prefix bytes 0x0E and 0x54. With the three-byte prefix the digits
    // decide: the thirteen that begin with 0 give type 1 and lose the zero, while 4006381333931
    // stays whole as type 14.
    const struct {
        Bytes reply;
        int type;
        std::string code;
    } cases[] = {
        {barcodeReply({0x5D, 0x45, 0x30}, "0123456789012"), 1, "123456789012"},
        {barcodeReply({0x5D, 0x45, 0x30}, "4006381333931"), 14, "4006381333931"},
        {barcodeReply({0x0E}, "4006381333931"), 14, "4006381333931"},
        {barcodeReply({0x54}, "CODE128"), 84, "CODE128"},
    };
    powerOn();
    for (const auto& c : cases) {
        // The lists gather across scans, so ElementsAre would otherwise meet the earlier cases'
        // codes as well.
        listener->codes.clear();
        listener->types.clear();
        queueScan(c.reply);
        ASSERT_TRUE(run([this] { return driver->barStartScan(); }).ok());
        ASSERT_TRUE(pumpUntil([&] { return !listener->codes.empty() && loopEnded(); }));
        EXPECT_THAT(listener->codes, testing::ElementsAre(bytesOf(c.code)));
        EXPECT_THAT(listener->types, testing::ElementsAre(c.type));
    }
    const auto commands = jack.reader().commands();
    ASSERT_FALSE(commands.empty());
    EXPECT_EQ(commands.front().type, kTypeBarcode);
    EXPECT_EQ(commands.front().subCommand, 0x01);
    EXPECT_TRUE(commands.front().data.empty());
}

TEST_F(BarcodeWithSimulatedReader, PollingGoesOnThroughNoDataAndASecondStartStartsNoSecondLoop) {
    powerOn();
    ASSERT_TRUE(run([this] { return driver->barStartScan(); }).ok());
    ASSERT_TRUE(pumpUntil([this] { return barcode().polls >= 3; }));
    EXPECT_TRUE(driver->isBarcodeScanLoopRunning());
    ASSERT_TRUE(run([this] { return driver->barStartScan(); }).ok());
    // The second start does reach the reader, hence 2, while the loop already running carries on.
    EXPECT_EQ(barcode().starts, 2);

    queueScan(barcodeReply({0x0E}, "4006381333931"));
    ASSERT_TRUE(pumpUntil([&] { return !listener->codes.empty() && loopEnded(); }));
    const int polls = barcode().polls;
    // Gives a second loop, had one been left, the time to show itself in the poll count.
    for (int i = 0; i < 100; ++i) {
        step();
    }
    EXPECT_EQ(barcode().polls, polls) << "no loop polls after the code";
    EXPECT_EQ(listener->codes.size(), 1u);
}

TEST_F(BarcodeWithSimulatedReader, StopEndsTheLoopAndStopsTheEngine) {
    powerOn();
    ASSERT_TRUE(run([this] { return driver->barStartScan(); }).ok());
    ASSERT_TRUE(pumpUntil([this] { return barcode().polls >= 1; }));
    ASSERT_TRUE(run([this] { return driver->barStopScan(); }).ok());
    EXPECT_TRUE(pumpUntil([this] { return loopEnded(); }));
    EXPECT_EQ(barcode().stops, 1);
    EXPECT_FALSE(barcode().engineOn);

    // A code is waiting now, so a poll after the stop would deliver it to the listener.
    queueScan(barcodeReply({0x0E}, "4006381333931"));
    for (int i = 0; i < 100; ++i) {
        step();
    }
    EXPECT_TRUE(listener->codes.empty());
}

TEST_F(BarcodeWithSimulatedReader, AFailedStopIsReportedAndTheLoopEndsAllTheSame) {
    powerOn();
    ASSERT_TRUE(run([this] { return driver->barStartScan(); }).ok());
    ASSERT_TRUE(pumpUntil([this] { return barcode().polls >= 1; }));
    // start() leaves the stop under way while the test changes the knobs; run() would come back
    // with its result, too late for that.
    auto stopped = start([this] { return driver->barStopScan(); });
    // The stop goes out once the poll under way has ended.
    jack.reader().setKnobs({.statusCommands = kAlways, .status = 1});
    ASSERT_TRUE(pumpUntilReady(stopped));
    auto result = stopped.get();
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().code, payment::ASCStatus_STATUS_GENERAL_ERROR);
    EXPECT_TRUE(pumpUntil([this] { return loopEnded(); }));
    jack.reader().setKnobs({});
}

TEST_F(BarcodeWithSimulatedReader, ABusyEngineIsAskedABoundedNumberOfTimes) {
    powerOn();
    change([](BarcodeContents& b) { b.busyStarts = 2; });
    ASSERT_TRUE(run([this] { return driver->barStartScan(); }).ok());
    // Two busy answers and the one that is accepted make three starts.
    EXPECT_EQ(barcode().starts, 3);
    ASSERT_TRUE(run([this] { return driver->barStopScan(); }).ok());
    ASSERT_TRUE(pumpUntil([this] { return loopEnded(); }));

    change([](BarcodeContents& b) {
        // Counts again from zero so that the figure below is the second scan's own; 1000 busy
        // answers outlast the driver's attempts.
        b.starts = 0;
        b.busyStarts = 1000;
    });
    auto result = run([this] { return driver->barStartScan(); });
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().code, payment::ASCStatus_STATUS_CARD_NOT_ENABLED);
    EXPECT_EQ(barcode().starts, payment::AudioSmartCardReader::kBarcodeStartAttempts);
    EXPECT_FALSE(driver->isBarcodeScanLoopRunning());
}

TEST_F(BarcodeWithSimulatedReader, TheLoopEndsWhenTheDriverGoes) {
    powerOn();
    ASSERT_TRUE(run([this] { return driver->barStartScan(); }).ok());
    ASSERT_TRUE(pumpUntil([this] { return barcode().polls >= 1; }));
    // Watches the driver without keeping it alive, so that dropping the fixture's pointer leaves
    // its life to the loop.
    std::weak_ptr<payment::AudioSmartCardReader> gone = driver;
    driver.reset();
    // The loop holds the driver while it polls: it goes when the poll under way has ended,
    // on the loop's thread.
    for (size_t i = 0; i < maxBlocks && !gone.expired(); ++i) {
        jack.loopback().advance(block);
        if (loop.virtualClock()->waiters() > 0) {
            loop.advance(blockTime);
        }
        loop.runPending();
    }
    ASSERT_TRUE(gone.expired());
    // The fixture's destructor asks the driver whether a loop runs, so the pointer must not stay
    // empty.
    driver = payment::AudioSmartCardReader::create(
        port, loop.virtualClock(), std::make_shared<payment::ASCKeyStore>(keychain));
    const int polls = barcode().polls;
    for (int i = 0; i < 100; ++i) {
        step();
    }
    EXPECT_EQ(barcode().polls, polls);
}

} // namespace
} // namespace ascsim
