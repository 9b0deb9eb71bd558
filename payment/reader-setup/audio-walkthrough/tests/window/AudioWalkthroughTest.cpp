// The audio cable walkthrough in a real window over a scripted reader manager and the back-end
// double: detection runs over both modems, the negotiation, the screens they lead to, the bar
// items and buttons pressed through the window, leaving, and answers that come late or never.
#include "payment/reader-setup/audio-walkthrough/tests/window/AudioWalkthroughFixture.h"

#include "payment/ReaderManager/PinPlusReader/KLVReaderError.h"
#include "payment/ReaderManager/PinPlusReader/KLVTransportType.h"
#include "platform/ui/IdleTimer.h"

namespace payment::test {
namespace {

using platform::seconds;
using platform::ui::IdleTimer;
using Strings = std::vector<std::string>;
using Transports = std::vector<int64_t>;

constexpr int64_t kVendor = KLVTransportTypeAudioSonavex;
constexpr int64_t kManchester = KLVTransportTypeAudioPPCom;

TEST_F(AudioWalkthroughWindow, ASuccessOnTheManchesterModemNegotiatesThenEndsOnScreen8) {
    open();
    // Screen 3 is the start for an audio reader that is plugged in with the microphone allowed,
    // the defaults of the scripted manager.
    EXPECT_EQ(walkthrough->currentScreenType(), 3);
    answerPermission(true);
    // The run begins with the permission answer, and its first question goes to the saved
    // transport.
    EXPECT_EQ(readers->detections, Transports({kManchester}));
    EXPECT_TRUE(overlayUp());
    EXPECT_FALSE(buttonsShown()) << "the overlay hides the buttons";

    readers->answerDetection(true);
    kit.settle();
    EXPECT_EQ(walkthrough->currentScreenType(), 6);
    EXPECT_EQ(cancelItem(), nullptr) << "no cancel while the line is negotiated";
    EXPECT_TRUE(overlayUp());
    EXPECT_TRUE(IdleTimer::isIdleTimerDisabled());
    auto negotiation = readers->lastNegotiation.lock();
    ASSERT_TRUE(negotiation && negotiation->started());
    // The test drops its own reference first; otherwise the next check would hold whether or not
    // the negotiation kept itself alive.
    negotiation.reset();
    EXPECT_FALSE(readers->lastNegotiation.expired()) << "it lives until it has answered";

    // The temporary reference from lock() ends with this statement, so the expiry checked below
    // depends on the negotiation and the walkthrough alone.
    readers->lastNegotiation.lock()->answer(5, 6, 7350.0f);
    kit.settle();
    EXPECT_TRUE(readers->lastNegotiation.expired()) << "and no longer";
    // The order matters: the text for the reader goes out first, and the delegate hears of the
    // detection while screen 6 is still up. Screen 8 follows after that.
    EXPECT_EQ(readers->events, Strings({"display Kelvo", "detected YES on screen 6"}));
    EXPECT_EQ(walkthrough->currentScreenType(), 8);
    EXPECT_FALSE(overlayUp());
    EXPECT_TRUE(readers->inUse.hasFinishedSpeedNegotiation());
    // The send divider 5 and the receive frequency 7350 from the answer have to arrive in the
    // configuration in use.
    EXPECT_EQ(readers->inUse.sendDivider(), 5);
    EXPECT_FLOAT_EQ(readers->inUse.recvFrequency(), 7350.0f);
    EXPECT_TRUE(readers->onTrial) << "nothing saved before the merchant leaves";
    ASSERT_TRUE(waitForLogs(1));
    EXPECT_EQ(loggedIdentifiers(), Strings({"quality_indicator#pinplus#setup#success"}));

    ASSERT_EQ(walkthrough->buttons().size(), 1u);
    ASSERT_TRUE(kit.click(*walkthrough->buttons()[0])) << "done";
    EXPECT_EQ(readers->events.back(), "finished YES");
    // A single committed end of the trial is what copies the configuration in use into the saved
    // one.
    EXPECT_EQ(readers->trialEnds, std::vector<bool>({true}));
    EXPECT_EQ(readers->saved.transportType(), kManchester);
    EXPECT_FALSE(IdleTimer::isIdleTimerDisabled()) << "the inhibition ends when the screen leaves";
    // One more second gives a failure record, if leaving had caused one, time to reach the double.
    kit.advance(seconds(1));
    EXPECT_EQ(loggedIdentifiers(), Strings({"quality_indicator#pinplus#setup#success"}))
        << "no failure after screen 8";
}

TEST_F(AudioWalkthroughWindow, ARunTriesTheCurrentModemThenTheOtherOnce) {
    open();
    answerPermission(true);
    // The Manchester modem fails, and the same run goes on to the vendor modem without a button
    // being pressed.
    readers->answerDetection(false);
    kit.settle();
    EXPECT_EQ(readers->detections, Transports({kManchester, kVendor}));
    readers->answerDetection(true);
    kit.settle();
    EXPECT_EQ(walkthrough->currentScreenType(), 8) << "the vendor modem needs no negotiation";
    // The weak pointer was never assigned, and an unassigned one counts as expired, so this shows
    // that no negotiation was made.
    EXPECT_TRUE(readers->lastNegotiation.expired());
    EXPECT_EQ(readers->inUse.transportType(), kVendor);
    EXPECT_EQ(readers->events, Strings({"display Kelvo", "detected YES on screen 8"}));

    // Failing on both: the checks, and each retry starts with the modem tried last.
    readers = std::make_shared<ScriptedReaderAccess>();
    // The delegate writes into the events of the readers it was made with, so new readers need a
    // new one.
    delegate = std::make_shared<RecordingWalkthroughDelegate>(readers->events);
    root->dismiss(false);
    kit.settle();
    open();
    answerPermission(true);
    EXPECT_EQ(walkthrough->currentScreenType(), 3);
    // Four runs of two failures each. The first tries Manchester then vendor and moves from screen
    // 3 to 4; the retry starts with the vendor, ends with Manchester and shows 5. The third and
    // fourth repeat that pattern, as a failure on 5 leads back to 4.
    for (long screen : {4L, 5L, 4L, 5L}) {
        readers->answerDetection(false);
        kit.settle();
        readers->answerDetection(false);
        kit.settle();
        EXPECT_EQ(walkthrough->currentScreenType(), screen);
        EXPECT_TRUE(buttonsShown());
        // Eight detections mean that the fourth run is over. Leaving here avoids another retry,
        // which would add a ninth entry to the list compared below.
        if (readers->detections.size() == 8) {
            break;
        }
        ASSERT_EQ(walkthrough->buttons().size(), 1u);
        ASSERT_TRUE(kit.click(*walkthrough->buttons()[0])) << "retry on screen " << screen;
    }
    EXPECT_EQ(readers->detections, Transports({kManchester, kVendor, kVendor, kManchester,
                                               kManchester, kVendor, kVendor, kManchester}));
}

TEST_F(AudioWalkthroughWindow, ARefusedMicrophoneShowsScreen1AndATypeChangeStillStartsARun) {
    readers->bluetoothSupported = true;
    readers->microphoneAllowed = false;
    open();
    EXPECT_EQ(walkthrough->currentScreenType(), 1);
    answerPermission(false);
    EXPECT_EQ(walkthrough->currentScreenType(), 1);
    EXPECT_TRUE(walkthrough->buttons().empty());
    ASSERT_NE(bluetoothItem(), nullptr);
    EXPECT_TRUE(readers->detections.empty());

    // The microphone is still refused at this point, so it is the type change alone that starts
    // the run.
    readers->postReaderTypeChange(ZUDReaderManagerReaderTypePinPlus);
    kit.settle();
    EXPECT_EQ(readers->detections, Transports({kManchester})) << "a run without a button";
    // Posted while the first detection is still pending. A second run would add an entry to
    // detections and replace the pending answer.
    readers->postReaderTypeChange(ZUDReaderManagerReaderTypePinPlus);
    EXPECT_EQ(readers->detections.size(), 1u) << "a second run never overlaps the first";
    readers->answerDetection(false);
    // No settling is needed between the two answers: the question to the other modem is asked from
    // within the first answer, so it is already pending.
    readers->answerDetection(false);
    kit.settle();
    // Both modems failed, and with the microphone refused a failure leads to screen 1 whatever
    // screen was completed.
    EXPECT_EQ(walkthrough->currentScreenType(), 1);

    // The Bluetooth item ends the walkthrough as not successful but with the request to go on over
    // Bluetooth, and that is still logged as a failed set-up.
    ASSERT_TRUE(kit.click(*bluetoothItem()));
    EXPECT_EQ(readers->events, Strings({"finished NO bluetooth"}));
    ASSERT_TRUE(waitForLogs(1));
    EXPECT_EQ(loggedIdentifiers(), Strings({"quality_indicator#pinplus#setup#failed"}));
}

TEST_F(AudioWalkthroughWindow, AnUnpluggedReaderShowsScreen2AndAPluggedDezStartsARun) {
    readers->state = ZUDReaderManagerReaderStateUnplugged;
    open();
    EXPECT_EQ(walkthrough->currentScreenType(), 2);
    answerPermission(true);
    EXPECT_EQ(walkthrough->currentScreenType(), 2);
    EXPECT_TRUE(readers->detections.empty()) << "nothing to detect while unplugged";

    // The type notice carries no plug state, so the state is changed separately and first;
    // anything that asks for it while the notice is handled must see the reader as plugged in.
    readers->state = ZUDReaderManagerReaderStatePluggedIn;
    readers->postReaderTypeChange(ZUDReaderManagerReaderTypePinPlus);
    kit.settle();
    EXPECT_EQ(readers->detections, Transports({kManchester}));
    readers->answerDetection(false);
    readers->answerDetection(false);
    kit.settle();
    // The run was started from screen 2, and its failure with the reader plugged in leads to 3, as
    // in the table of next screens.
    EXPECT_EQ(walkthrough->currentScreenType(), 3);

    readers->state = ZUDReaderManagerReaderStateUnplugged;
    ASSERT_TRUE(kit.click(*walkthrough->buttons()[0])) << "retry while unplugged";
    EXPECT_EQ(walkthrough->currentScreenType(), 2);
    // Still the two detections of the first run, so the retry went to screen 2 without asking a
    // modem.
    EXPECT_EQ(readers->detections.size(), 2u);
    // Moves away from screen 2 by hand. Without this step the check below would pass even if the
    // unplug notice did nothing.
    walkthrough->transitionToScreenType(4, false);
    readers->postReaderTypeChange(ZUDReaderManagerReaderTypeDeviceUnplugged);
    kit.settle();
    EXPECT_EQ(walkthrough->currentScreenType(), 2);
}

TEST_F(AudioWalkthroughWindow, CancelKeepsASavedBluetoothReader) {
    // Both are replaced before open(), which hands them to the walkthrough.
    readers = std::make_shared<ScriptedReaderAccess>(KLVTransportTypeBluetooth);
    delegate = std::make_shared<RecordingWalkthroughDelegate>(readers->events);
    open();
    EXPECT_EQ(walkthrough->currentScreenType(), 5) << "the mode check first";
    // The Manchester modem is in use for the trial, while the saved configuration still names
    // Bluetooth, as checked after the failed run.
    EXPECT_EQ(readers->inUse.transportType(), kManchester);
    EXPECT_GT(readers->inUse.recvFrequency(), 0.0f) << "a line to start the modem on";
    answerPermission(true);
    readers->answerDetection(false);
    readers->answerDetection(false);
    kit.settle();
    // The failed mode check on 5 leads to the volume check on 4.
    EXPECT_EQ(walkthrough->currentScreenType(), 4);
    EXPECT_EQ(readers->saved.transportType(), KLVTransportTypeBluetooth);

    ASSERT_NE(cancelItem(), nullptr);
    ASSERT_TRUE(kit.click(*cancelItem()));
    EXPECT_EQ(readers->events, Strings({"finished NO"}));
    // An uncommitted end puts the saved configuration back into use, which is why the transport in
    // use is Bluetooth again below.
    EXPECT_EQ(readers->trialEnds, std::vector<bool>({false}));
    EXPECT_EQ(readers->resets, 0) << "the saved reader is neither wiped";
    EXPECT_EQ(readers->inUse.transportType(), KLVTransportTypeBluetooth) << "nor overwritten";
    ASSERT_TRUE(waitForLogs(1));
    EXPECT_EQ(loggedIdentifiers(), Strings({"quality_indicator#pinplus#setup#failed"}));
}

TEST_F(AudioWalkthroughWindow, AnswersThatComeLateOrNeverEndThroughTheFailurePath) {
    open();
    answerPermission(true);
    // Stops one second before the limit to show that the first modem is not given up early. The
    // next step of 1.1 s goes 0.1 s past the limit and brings the second modem in.
    kit.advance(seconds(KLVWalkthroughPinPlusAudioViewController::kDetectionTimeoutSeconds - 1));
    EXPECT_EQ(readers->detections.size(), 1u);
    kit.advance(seconds(1.1));
    EXPECT_EQ(readers->detections, Transports({kManchester, kVendor}))
        << "a silent modem counts as failed";
    // The vendor's completion is taken out of the script so that it can be called after its time
    // has run out.
    auto stale = std::move(readers->detection);
    kit.advance(seconds(KLVWalkthroughPinPlusAudioViewController::kDetectionTimeoutSeconds));
    EXPECT_EQ(walkthrough->currentScreenType(), 4);
    EXPECT_FALSE(overlayUp());
    // A success that arrives too late must change neither the screen nor the events, even though
    // no other detection is running.
    stale(true);
    kit.settle();
    EXPECT_EQ(walkthrough->currentScreenType(), 4) << "a late answer is dropped";
    EXPECT_TRUE(readers->events.empty());

    ASSERT_TRUE(kit.click(*walkthrough->buttons()[0]));
    // The retry starts with the vendor modem, the one tried last. It has to fail so that the run
    // reaches the Manchester modem, whose success leads to the negotiation on screen 6.
    readers->answerDetection(false);
    kit.settle();
    readers->answerDetection(true);
    kit.settle();
    ASSERT_EQ(walkthrough->currentScreenType(), 6);
    kit.advance(seconds(KLVWalkthroughPinPlusAudioViewController::kNegotiationTimeoutSeconds));
    // The negotiation has not answered and so still owns itself, which is why it can be reached
    // after the walkthrough has stopped it.
    auto silent = readers->lastNegotiation.lock();
    ASSERT_TRUE(silent);
    EXPECT_EQ(silent->stops, 1);
    EXPECT_EQ(walkthrough->currentScreenType(), 7);
    EXPECT_FALSE(overlayUp());
    // An answer after the stop: if it were accepted, the name would be sent to the reader and the
    // screen would leave 7.
    silent->answer(5, 6, 7350.0f);
    kit.settle();
    EXPECT_EQ(walkthrough->currentScreenType(), 7);
    EXPECT_TRUE(readers->displayTexts.empty());

    // Leaving while a detection runs: its answer finds nobody.
    ASSERT_TRUE(kit.click(*walkthrough->buttons()[0]));
    // The retry on screen 7 must really have a detection pending, or the answer after leaving
    // would test nothing.
    ASSERT_TRUE(readers->detection);
    ASSERT_TRUE(kit.click(*cancelItem()));
    readers->answerDetection(true);
    kit.settle();
    // The finish from cancelling is the sole event of the whole test, so none of the late
    // successes was reported as a detection.
    EXPECT_EQ(readers->events, Strings({"finished NO"}));
    EXPECT_TRUE(readers->displayTexts.empty());
}

TEST_F(AudioWalkthroughWindow, TheBluetoothItemShowsOnlyOnScreens1_2And7WithBluetoothLE) {
    // The walkthrough is opened once for each setting, and the setting is made before open() so
    // that it is in place when the bar items are first built.
    for (bool supported : {true, false}) {
        readers->bluetoothSupported = supported;
        open();
        for (long screen : {1L, 2L, 3L, 4L, 5L, 6L, 7L, 8L}) {
            // Sets the screens directly, without the rules for the next screen, so that one
            // walkthrough can visit all eight.
            walkthrough->transitionToScreenType(screen, false);
            kit.settle();
            const bool expected = supported && (screen == 1 || screen == 2 || screen == 7);
            EXPECT_EQ(bluetoothItem() != nullptr, expected)
                << "screen " << screen << " supported " << supported;
            // Cancel is missing on screen 6 alone, whether or not Bluetooth is supported.
            EXPECT_EQ(cancelItem() != nullptr, screen != 6) << "screen " << screen;
        }
        // The root must be free again before the next round presents a new navigation controller
        // on it.
        root->dismiss(false);
        kit.settle();
    }
}

} // namespace
} // namespace payment::test
