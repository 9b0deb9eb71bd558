/*
 * These tests plug an emulated audio reader into the jack and check what the real reader manager
 * makes of it: the type it detects, the states it announces and how long it keeps card data. Each
 * test allows some readers through a mask, starts the audio session and moves the simulated clock
 * past the detection delay. Work then alternates between the main queue, the jack and a background
 * queue, so the tests wait for a condition instead of checking straight after a call. Announced
 * states are read from the harness's change log, card data from its recording delegate and from
 * the manager itself.
 */
#include "payment/checkout/tests/ReaderManagerFixture.h"
#include "platform/dispatch/GlobalQueue.h"
#include "tools/audio-reader-sim/tests/DriverFixture.h"

#include <gtest/gtest.h>

#include <chrono>

namespace payment::test {
namespace {

using std::chrono::milliseconds;

// The manager on the driver of the emulated audio smart-card reader in this machine's jack.
struct AudioReaderDetection : ascsim::DriverFixture {
    // The identifier decides the detected type, so it is set before any session starts. The
    // manager already exists here, but a test can still replace the identifier until it calls
    // startWithMask.
    AudioReaderDetection() {
        auto contents = jack.reader().contents();
        contents.ident = "DT-SCR";
        jack.reader().setContents(contents);
    }

    // The merchant allows `mask`, and the audio session starts: the manager becomes the driver's
    // delegate and hears that the reader is plugged in.
    void startWithMask(unsigned long mask) {
        manager->setSupportedReadersMask(mask);
        // A DEZ+, when allowed too, would hang on the audio jack.
        manager->setReaderConfiguration(configurationWithTransport(KLVTransportTypeAudioPPCom));
        manager->startAudioSession();
        ASSERT_TRUE(pumpUntil(
            [&] { return manager->readerType() == ZUDReaderManagerReaderTypeDeterminingReader; }));
    }

    // Runs the main queue, the jack and the background queue (where the driver's completion
    // forms work) until `done` and the background queue has nothing left.
    bool settleUntil(const std::function<bool()>& done) {
        return pumpUntil([&] { return done() && platform::globalQueueOutstandingTasks() == 0; });
    }

    // Moves the clock over the whole 400 ms delay in one go. Unknown also counts as an outcome, so
    // callers check the resulting type themselves.
    void detect() {
        loop.advance(milliseconds(400));
        ASSERT_TRUE(settleUntil(
            [&] { return manager->readerType() != ZUDReaderManagerReaderTypeDeterminingReader; }));
    }

    // Members are built in this order and destroyed in reverse. The manager gets a bare pointer to
    // the facade, so it is declared last and gives up its reference before the facade goes.
    ManagerHarness harness;
    std::shared_ptr<KLVPinPlusReaderQualityIndicatorManager> statistics =
        std::make_shared<KLVPinPlusReaderQualityIndicatorManager>();
    std::unique_ptr<KLVPinPlusReader> facade = KLVPinPlusReader::create(
        KLVCommandManager::create(std::make_shared<KLVTransportRegistry>(), statistics), statistics,
        &session);
    std::shared_ptr<ZUDReaderManager> manager =
        harness.create(facade.get(), driver, &defaults, &session);
};

TEST_F(AudioReaderDetection, APlugInIsDetectedAfterTheDelayAsTheAudioReaderOfItsInformation) {
    startWithMask(ZUDReaderMaskDatecs);
    // The delay is pinned from both sides: at 399 ms the type is still being determined, and one
    // more millisecond makes 400 and lets detection go ahead.
    loop.advance(milliseconds(399));
    EXPECT_EQ(manager->readerType(), ZUDReaderManagerReaderTypeDeterminingReader);
    loop.advance(milliseconds(1));
    ASSERT_TRUE(settleUntil(
        [&] { return manager->readerType() != ZUDReaderManagerReaderTypeDeterminingReader; }));

    EXPECT_EQ(manager->readerType(), ZUDReaderManagerReaderTypeAudioSCR_A);
    EXPECT_EQ(manager->readerState(), ZUDReaderManagerReaderStatePluggedIn);
    ASSERT_NE(manager->currentReader(), nullptr);
    EXPECT_EQ(manager->currentReader()->type(), ZUDReaderManagerReaderTypeAudioSCR_A);
    EXPECT_EQ(manager->currentReader()->firmwareVersion(), 1931);
    EXPECT_EQ(harness.changes.statesTo(),
              (std::vector<std::string>{kZUDReaderManagerReaderStateDeterminingReader,
                                        kZUDReaderManagerReaderStatePluggedIn}));
}

TEST_F(AudioReaderDetection, TheAudioReaderBitWinsOverAPinDevice) {
    startWithMask(ZUDReaderMaskDatecs | ZUDReaderMaskPinPlus);
    detect();
    EXPECT_EQ(manager->readerType(), ZUDReaderManagerReaderTypeAudioSCR_A);
}

TEST_F(AudioReaderDetection, AnUnknownIdentifierLeavesTheTypeUnknown) {
    auto contents = jack.reader().contents();
    // The replacement has to come before startWithMask, since detection works with what the reader
    // reports after the plug-in.
    contents.ident = "headset";
    jack.reader().setContents(contents);
    startWithMask(ZUDReaderMaskDatecs);
    detect();
    EXPECT_EQ(manager->readerType(), ZUDReaderManagerReaderTypeUnknown);
    EXPECT_EQ(manager->currentReader(), nullptr);
}

TEST_F(AudioReaderDetection, ACardReadGivesOnlyTheDelegateTheCardAndIsWipedOnUnplug) {
    startWithMask(ZUDReaderMaskDatecs);
    detect();
    ASSERT_EQ(manager->readerType(), ZUDReaderManagerReaderTypeAudioSCR_A);
    // Detection has already filled both records. A PluggedIn call left in the delegate's list
    // would end the wait below at once, before the read had produced anything.
    harness.changes.heard.clear();
    harness.delegate->calls.clear();

    manager->readCardFromDatecs();
    // PluggedIn is the state the manager returns to after the card, so waiting for it as the last
    // call covers the whole read. The empty check has to come first because back() needs an
    // element.
    ASSERT_TRUE(settleUntil([&] {
        return !harness.delegate->calls.empty() &&
               harness.delegate->calls.back().state == ZUDReaderManagerReaderStatePluggedIn;
    }));
    EXPECT_EQ(harness.changes.statesTo(),
              (std::vector<std::string>{kZUDReaderManagerReaderStateReading,
                                        kZUDReaderManagerReaderStateGotCard,
                                        kZUDReaderManagerReaderStatePluggedIn}));
    // Every notification has the same four entries whatever its state, so card data added to the
    // GotCard one would show up as a fifth.
    for (const auto& n : harness.changes.heard) {
        EXPECT_EQ(n.userInfo.size(), 4u);
    }
    const auto& calls = harness.delegate->calls;
    // The GotCard call is searched for because the PluggedIn call follows it and is the last in
    // the list.
    const auto gotCard = std::find_if(calls.begin(), calls.end(), [](const auto& c) {
        return c.state == ZUDReaderManagerReaderStateGotCard;
    });
    ASSERT_NE(gotCard, calls.end());
    ASSERT_TRUE(gotCard->info.cardDict);
    ASSERT_TRUE(gotCard->info.cardDict->infoDict);
    EXPECT_TRUE(gotCard->info.cardDict->data);
    // The expected number is the masked form of the one the manager holds, so the delegate must
    // not get the full number. If masking yields no text, the delegate's field must be empty too.
    EXPECT_EQ(
        gotCard->info.cardDict->infoDict->accountNumber,
        maskedCardText(*manager->cardDataDictionary()->infoDict, ASCCardComponentKeyAccountNumber)
            ? std::optional<std::string>(*maskedCardText(*manager->cardDataDictionary()->infoDict,
                                                         ASCCardComponentKeyAccountNumber))
            : std::nullopt);
    EXPECT_EQ(gotCard->info.cardDict->infoDict->expMonth->size(), 2u);

    manager->readerDidUnplug();
    EXPECT_EQ(manager->readerType(), ZUDReaderManagerReaderTypeDeviceUnplugged);
    EXPECT_FALSE(manager->cardDataDictionary());
}

TEST_F(AudioReaderDetection, ThePaymentManagerWipesTheCardOnceTaken) {
    startWithMask(ZUDReaderMaskDatecs);
    detect();
    manager->readCardFromDatecs();
    // This waits only until the manager holds the card, not for the read to finish, so the wipe
    // happens while the reader may still be on its way back to PluggedIn.
    ASSERT_TRUE(settleUntil([&] { return manager->cardDataDictionary().has_value(); }));
    manager->clearCardDataDictionary();
    EXPECT_FALSE(manager->cardDataDictionary());
    EXPECT_FALSE(manager->sanitizedCardDict());
    // The read powers the reader off after the card; a power-off left on the background queue
    // would wait for this test's clock after the test is gone and hold up the next one.
    EXPECT_TRUE(settleUntil(
        [&] { return manager->readerState() == ZUDReaderManagerReaderStatePluggedIn; }));
}

} // namespace
} // namespace payment::test
