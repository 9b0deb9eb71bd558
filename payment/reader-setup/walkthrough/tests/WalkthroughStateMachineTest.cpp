/*
 * Drives the walkthrough screen through its states by advancing virtual time, answering the
 * scripted link and pressing the screen's own buttons. A scan runs in cycles of four seconds, and
 * three cycles without a reader end the attempt at twelve. Some failures add to an error count,
 * and the second counted one gives up. The tests check state, texts, buttons and the calls
 * reaching the link and the delegate, so the exact times and call orders here are part of the
 * expected behaviour.
 */
#include "payment/NRVUIElements/KLVSharedResources.h"
#include "payment/reader-setup/walkthrough/tests/WalkthroughHarness.h"
#include "platform/ui/HeadlessHost.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/test/TestFonts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

namespace payment::test {
namespace {

using namespace std::chrono_literals;

// Looks texts up by key, so these expectations follow the localized strings; the literals
// elsewhere in the tests are tied to the wording.
std::string text(const char* key) {
    return KLVSharedLocalizedString(std::string(key));
}

class WalkthroughStateMachine : public ::testing::Test, public BluetoothWalkthrough {
protected:
    // Fonts are pinned before the first test, so that text measurement does not depend on the
    // machine.
    static void SetUpTestSuite() { platform::ui::test::pinTestFonts(); }

    // Kept apart from SetUp so that a test can change the link first, for example switch the radio
    // off.
    void show() {
        nav = std::make_shared<platform::ui::NavigationController>(screen);
        host.setRootViewController(nav);
        host.runPending();
    }
    // Past the state change's cross-dissolve.
    void settle() {
        host.advance(600ms);
        host.window().layoutIfNeeded();
        // The carousel gets a layout of its own, since tests read its centred cell and the side
        // its cells show.
        if (auto carousel = screen->currentDeviceCarousel()) {
            carousel->layoutIfNeeded();
        }
    }

    platform::ui::HeadlessHost host{platform::ui::DeviceProfile::phone568()};
    std::shared_ptr<platform::ui::NavigationController> nav;
};

TEST_F(WalkthroughStateMachine, ScanningMessagesChangeEveryCycleUntilNothingIsFound) {
    show();
    ASSERT_EQ(screen->state(), KLVWalkthroughStateScanning);
    // The account's reader mask is 1 here, yet the scan is started with mask 4: the two are
    // different sets of values.
    EXPECT_EQ(link->scanMasks, std::vector<unsigned>{4});
    EXPECT_EQ(link->log.front(), "begin trial");
    struct Step {
        std::chrono::milliseconds at;
        unsigned state;
        std::string message;
    };
    auto elapsed = 0ms;
    // Each boundary is checked one millisecond before and exactly on it. The times count from the
    // start, so the loop advances by the difference: 3999, then 1, then 3999 again. The last step
    // has no message because the scan has ended by then.
    for (const Step& s :
         {Step{3999ms, 1, text("kelvo_pp_setup_searching")},
          Step{4000ms, 1, text("kelvo_pp_setup_charge_batteries")},
          Step{7999ms, 1, text("kelvo_pp_setup_charge_batteries")},
          Step{8000ms, 1, text("TerminalSetupTitleCheckPower")},
          Step{11999ms, 1, text("TerminalSetupTitleCheckPower")}, Step{12000ms, 6, ""}}) {
        host.advance(s.at - elapsed);
        elapsed = s.at;
        EXPECT_EQ(screen->state(), s.state) << s.at.count();
        if (!s.message.empty()) {
            EXPECT_EQ(screen->labelUserMessage().text(), s.message) << s.at.count();
            EXPECT_TRUE(screen->currentPulsatingView()) << s.at.count();
        }
    }
    EXPECT_FALSE(link->scanning);
    EXPECT_FALSE(screen->currentPulsatingView());
    EXPECT_EQ(screen->errorCount(), 1u);
    EXPECT_EQ(screen->buttonPrimary().currentTitle(), "Call support");
    EXPECT_EQ(screen->buttonSecondary().currentTitle(), "Retry");
    EXPECT_TRUE(screen->buttonsShareRow());
    ASSERT_TRUE(screen->navigationItem().rightBarButtonItem());
    EXPECT_EQ(screen->navigationItem().rightBarButtonItem()->title(), "Use cable");
}

TEST_F(WalkthroughStateMachine, FoundReadersAreShownOnlyAtTheCycleEnd) {
    show();
    host.advance(1s);
    link->scanUpdate({dezReader}, std::nullopt);
    // The reader was reported at 1 second; 2999 ms more makes 3999 ms, one short of the cycle's
    // end, and the screen must still be scanning.
    host.advance(2999ms);
    EXPECT_EQ(screen->state(), KLVWalkthroughStateScanning);
    EXPECT_FALSE(screen->currentDeviceCarousel());
    host.advance(1ms);
    EXPECT_EQ(screen->state(), KLVWalkthroughStateDevicesFound);
    EXPECT_FALSE(link->scanning);
    ASSERT_TRUE(screen->currentDeviceCarousel());
    EXPECT_FALSE(screen->currentPulsatingView());
    EXPECT_EQ(screen->buttonPrimary().currentTitle(), "Search again");
    EXPECT_EQ(screen->buttonSecondary().currentTitle(), "Connect");
    EXPECT_FALSE(screen->currentDeviceCarousel()->cellsAreFlippedToBackSide());
    // The cells turn over after the state change, so they are checked both before and after the
    // dissolve has had time to finish.
    settle();
    EXPECT_TRUE(screen->currentDeviceCarousel()->cellsAreFlippedToBackSide());
}

TEST_F(WalkthroughStateMachine, TheSecondCountedErrorGivesUpAndResetsTheCount) {
    show();
    host.advance(12s);
    ASSERT_EQ(screen->state(), KLVWalkthroughStateNothingFound);
    // In this state the secondary button is Retry. It starts a new search of three cycles but
    // keeps the error count of 1.
    screen->buttonSecondary().sendActions(platform::ui::ControlEvent::TouchUpInside);
    ASSERT_EQ(screen->state(), KLVWalkthroughStateScanning);
    host.advance(12s);
    EXPECT_EQ(screen->state(), KLVWalkthroughStateGivenUp);
    // The count went from 1 to 2, which gives up, and was cleared so that another attempt starts
    // afresh.
    EXPECT_EQ(screen->errorCount(), 0u);
    EXPECT_EQ(screen->labelUserMessage().text(),
              "No reader could be connected. Try again, or call us on 030 1234 567.");
}

TEST_F(WalkthroughStateMachine, RadioOffFromTheStartDoesNotCountAndRadioOnScansAgain) {
    link->poweredOn = false;
    show();
    EXPECT_EQ(screen->state(), KLVWalkthroughStateUnavailable);
    EXPECT_EQ(screen->errorCount(), 0u);
    EXPECT_EQ(screen->labelUserMessage().text(), text("TerminalSetupTextBTCheckConnection"));
    // The notification alone restarts the scan; no button is pressed.
    link->setPoweredOn(true);
    EXPECT_EQ(screen->state(), KLVWalkthroughStateScanning);
    EXPECT_TRUE(link->scanning);
    link->setPoweredOn(false);
    EXPECT_EQ(screen->state(), KLVWalkthroughStateUnavailable);
    // Losing the radio during a scan counts as an error, unlike finding it off at the start.
    EXPECT_EQ(screen->errorCount(), 1u);
    EXPECT_FALSE(link->scanning);
}

TEST_F(WalkthroughStateMachine, ADiscoveryErrorGivesUpAtOnceWithoutCounting) {
    show();
    link->scanUpdate({}, platform::Error("com.kelvo.KLVPinPlusReader", 48));
    EXPECT_EQ(screen->state(), KLVWalkthroughStateGivenUp);
    EXPECT_EQ(screen->errorCount(), 0u);
    EXPECT_FALSE(link->scanning);
    // Twenty seconds is longer than a whole search of twelve, so a cycle timer left running would
    // have changed the state.
    host.advance(20s);
    EXPECT_EQ(screen->state(), KLVWalkthroughStateGivenUp);
}

TEST_F(WalkthroughStateMachine, AConnectionStoresTheReaderAndTellsTheDelegateOnce) {
    show();
    link->scanUpdate({dezReader}, std::nullopt);
    host.advance(4s);
    // The carousel needs its layout before it can name a centred cell, and Connect acts on that
    // cell.
    settle();
    ASSERT_TRUE(screen->currentDeviceCarousel()->centeredIndexPath());
    screen->buttonSecondary().sendActions(platform::ui::ControlEvent::TouchUpInside);
    ASSERT_EQ(screen->state(), KLVWalkthroughStateConnecting);
    EXPECT_EQ(screen->labelUserMessage().text(), text("TerminalSetupTitleConnectionAttempt"));
    ASSERT_EQ(link->connected, std::vector<KLVWalkthroughReaderLink::Reader>{dezReader});
    // The link must read as connected before the callback arrives, as it would with a real reader.
    link->linkUp = true;
    link->connectUpdate(dezReader, std::nullopt);
    // Redetection is requested a little after the connection report, not inside it, so time has to
    // pass before its callback exists.
    host.advance(100ms);
    ASSERT_TRUE(link->redetectCompletion);
    link->redetectCompletion(true, std::nullopt);
    EXPECT_EQ(link->displayed, (std::vector<std::pair<std::string, double>>{{"Kelvo", 0.0}}));
    EXPECT_EQ(screen->state(), KLVWalkthroughStateConnected);
    EXPECT_EQ(delegate->detections, std::vector<bool>{true});
    EXPECT_EQ(delegate->statesAtDetection, std::vector<unsigned>{4});
    // The order matters: the commit has to come before the trial ends, because ending a trial
    // without one gives up the new reader.
    EXPECT_EQ(link->log, (std::vector<std::string>{"begin trial", "bluetooth LE", "redetect",
                                                   "commit", "end trial"}));
    EXPECT_FALSE(screen->navigationItem().leftBarButtonItem());
    EXPECT_EQ(screen->buttonPrimary().currentTitle(), "Done");
    EXPECT_TRUE(screen->buttonSecondary().isHidden());
    EXPECT_FALSE(screen->buttonsShareRow());
    // Waiting well beyond the other timings shows that success is not reported a second time.
    host.advance(30s);
    EXPECT_EQ(delegate->detections.size(), 1u);
    screen->buttonPrimary().sendActions(platform::ui::ControlEvent::TouchUpInside);
    EXPECT_EQ(delegate->finishes, (std::vector<std::pair<bool, bool>>{{true, false}}));
    // Finishing after a success leaves the reader connected for use.
    EXPECT_EQ(link->disconnects, 0);
}

TEST_F(WalkthroughStateMachine, AFailedConnectionIsCountedAndNotReported) {
    show();
    link->scanUpdate({dezReader}, std::nullopt);
    host.advance(4s);
    settle();
    screen->buttonSecondary().sendActions(platform::ui::ControlEvent::TouchUpInside);
    // linkUp stays false and an error comes with the reader; the error decides, even though a
    // reader is passed along.
    link->connectUpdate(dezReader, platform::Error("com.kelvo.KLVPinPlusReader", 19));
    EXPECT_EQ(screen->state(), KLVWalkthroughStateConnectionFailed);
    EXPECT_EQ(screen->errorCount(), 1u);
    EXPECT_TRUE(delegate->detections.empty());
}

TEST_F(WalkthroughStateMachine, CancelAndCableReportTheirFlagsAndTheTrialEnds) {
    struct Case {
        bool cable;
        std::pair<bool, bool> flags;
    };
    // Both ways out report no success. The left button gives false, false and the right one false,
    // true, where the second flag asks for the cable.
    for (const Case& c : {Case{false, {false, false}}, Case{true, {false, true}}}) {
        // A new harness for each case, so that logs and finishes start empty; it is used instead
        // of the fixture's own.
        BluetoothWalkthrough run;
        auto nav = std::make_shared<platform::ui::NavigationController>(run.screen);
        host.setRootViewController(nav);
        host.advance(12s);
        ASSERT_EQ(run.screen->state(), KLVWalkthroughStateNothingFound);
        auto& item = run.screen->navigationItem();
        (c.cable ? item.rightBarButtonItem() : item.leftBarButtonItem())->trigger();
        EXPECT_EQ(run.delegate->finishes, (std::vector<std::pair<bool, bool>>{c.flags}));
        EXPECT_EQ(run.link->log.back(), "end trial");
        EXPECT_EQ(std::count(run.link->log.begin(), run.link->log.end(), "commit"), 0);
    }
}

TEST_F(WalkthroughStateMachine, TheSupportCallIsOfferedOnlyWhenTheNumberCanBeDialled) {
    for (const bool canDial : {true, false}) {
        opener->canDial = canDial;
        opener->opened.clear();
        BluetoothWalkthrough run;
        // Building the harness installed its own opener, so the fixture's, which has this round's
        // canDial, is put back before the alert is made.
        platform::URLOpener::setShared(opener);
        host.setRootViewController(
            std::make_shared<platform::ui::NavigationController>(run.screen));
        host.advance(12s);
        run.screen->buttonPrimary().sendActions(platform::ui::ControlEvent::TouchUpInside);
        auto alert = run.screen->currentAlertView();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->title(), "030 1234 567");
        EXPECT_EQ(alert->numberOfButtons(), canDial ? 2 : 1);
        EXPECT_EQ(alert->buttonTitleAtIndex(0), "Cancel");
        // Presses the last button: with two it is the call at index 1, with one it is Cancel at
        // index 0. The same line therefore covers both cases, and opened stays empty in the
        // second.
        alert->pressButton(alert->numberOfButtons() - 1);
        host.runPending();
        EXPECT_EQ(opener->opened, canDial ? std::vector<std::string>{"tel:+49301234567"}
                                          : std::vector<std::string>{});
    }
}

// Once the screen has gone, its timer is off and late reports of the reader stack do nothing.
TEST_F(WalkthroughStateMachine, NothingHappensAfterTheScreenLeaves) {
    show();
    host.advance(1s);
    // A copy is taken while the scan is running, so that the report can be delivered after the
    // screen has gone.
    auto scan = link->scanUpdate;
    host.setRootViewController(std::make_shared<platform::ui::ViewController>());
    host.runPending();
    EXPECT_FALSE(link->scanning);
    scan({dezReader}, std::nullopt);
    link->setPoweredOn(false);
    host.advance(30s);
    // The state stays where it was when the screen left: the late reader, the radio change and
    // thirty seconds of timer time all pass it by.
    EXPECT_EQ(screen->state(), KLVWalkthroughStateScanning);
    EXPECT_TRUE(delegate->finishes.empty());
}

TEST_F(WalkthroughStateMachine, ANewScanCycleKeepsTheRingsRunning) {
    show();
    settle();
    auto pulse = screen->currentPulsatingView();
    ASSERT_TRUE(pulse);
    EXPECT_TRUE(pulse->isAnimating());
    // One full cycle, so the next scan has started. The same view object must still be shown,
    // since a rebuilt one would make the rings jump back.
    host.advance(4s);
    EXPECT_EQ(screen->currentPulsatingView(), pulse);
    EXPECT_TRUE(pulse->isAnimating());
}

} // namespace
} // namespace payment::test
