/*
 * Shows the walkthrough in a window over a scripted reader manager and lets tests press its
 * buttons and read what came out. SetUp() prepares the web service and an empty root screen;
 * open() then builds the walkthrough from the current readers and delegate, so a test changes or
 * replaces those first. The delegate writes into the event list of the readers, which puts display
 * texts and delegate calls in one order. Log records are counted from SetUp() because the back-end
 * double is shared between tests.
 */
#pragma once

#include "payment/reader-setup/audio-walkthrough/KLVWalkthroughPinPlusAudioViewController.h"
#include "payment/reader-setup/audio-walkthrough/tests/support/ScriptedReaderAccess.h"
#include "payment/webservice/NRVCashierWebService.h"
#include "payment/webservice/tests/BackendFixture.h"
#include "payment/webservice/tests/CashierFixture.h"
#include "platform/foundation/Device.h"
#include "platform/host/testing/KitWindow.h"
#include "platform/net/HttpsClient.h"
#include "platform/ui/NavigationController.h"
#include "tools/backend-double/BackendDouble.h"

#include <gtest/gtest.h>

#include "platform/ui/IdleTimer.h"

#include <string>
#include <thread>
#include <vector>

namespace payment::test {

// The set-up container's part, recorded: what it heard, on which screen, and it dismisses the
// walkthrough when told it finished, as the container does.
class RecordingWalkthroughDelegate : public KLVWalkthroughPinPlusAudioViewControllerDelegate {
public:
    explicit RecordingWalkthroughDelegate(std::vector<std::string>& events) : events_(events) {}

    // The screen is read during the call, so the entry tells whether the report came before or
    // after the change to the next screen.
    void walkthroughControllerDidDetectWithSuccess(KLVWalkthroughPinPlusAudioViewController& w,
                                                   bool success) override {
        events_.push_back(std::string("detected ") + (success ? "YES" : "NO") + " on screen " +
                          std::to_string(w.currentScreenType()));
    }
    void walkthroughControllerDidFinishWithSuccess(KLVWalkthroughPinPlusAudioViewController& w,
                                                   bool success, bool retryWithBTLE) override {
        events_.push_back(std::string("finished ") + (success ? "YES" : "NO") +
                          (retryWithBTLE ? " bluetooth" : ""));
        w.dismiss(false);
    }

private:
    // Refers to a list owned elsewhere, which must outlive the delegate. A test that makes new
    // readers therefore makes a new delegate as well.
    std::vector<std::string>& events_;
};

// A phone-sized window, the back-end double behind the web service, and the walkthrough over
// a scripted reader manager presented in its navigation controller.
class AudioWalkthroughWindow : public ::testing::Test {
protected:
    static backenddouble::BackendDouble& backend() { return sharedBackendDouble(); }

    void SetUp() override {
        backend().setRules(nlohmann::json::array());
        backend().clearRequests();
        webService = cashierWebServiceOn(backend());
        // Read once the double has been reset, so that later records can be told from those of
        // earlier tests.
        logsBefore = backend().qualityLogs().size();
        kit.setRootViewController(root);
    }
    void TearDown() override {
        // Requests must end before the web service is destroyed with the fixture. The idle timer
        // flag is set through a static function and would otherwise carry over from a test that
        // ended in the middle of a run.
        EXPECT_TRUE(kit.runUntil([] { return platform::HttpsClient::transfersInFlight() == 0; }));
        platform::ui::IdleTimer::setIdleTimerDisabled(false);
    }

    // The web service and the delegate are set before presenting, so they are in place when the
    // screen appears. A test may call this again after dismissing the previous walkthrough from
    // the root.
    void open() {
        walkthrough = KLVWalkthroughPinPlusAudioViewController::create(readers);
        walkthrough->setWebService(webService.get());
        walkthrough->setDelegate(delegate);
        navigation = KLVWalkthroughViewController::navigationControllerWithWalkthrough(walkthrough);
        root->present(navigation, false);
        kit.settle();
    }
    // Grants or refuses the microphone from a thread of the system's own.
    void answerPermission(bool granted) {
        ASSERT_TRUE(readers->permission) << "no permission question pending";
        auto answer = std::move(readers->permission);
        // The join makes sure the answer has returned on its own thread before kit.settle()
        // handles what it left for the window's thread.
        std::thread([answer, granted] { answer(granted); }).join();
        kit.settle();
    }
    bool overlayUp() const { return walkthrough->activityView() != nullptr; }
    // One hidden button is enough for false. A screen without buttons gives true, so the result
    // says something only where the screen has some.
    bool buttonsShown() const {
        for (const auto& b : walkthrough->buttons()) {
            if (b->isHidden()) {
                return false;
            }
        }
        return true;
    }
    platform::ui::Button* cancelItem() { return navigation->navigationBar().leftButton(); }
    platform::ui::Button* bluetoothItem() { return navigation->navigationBar().rightButton(); }
    // The identifiers of the "log" calls that reached the double during this test.
    std::vector<std::string> loggedIdentifiers() {
        std::vector<std::string> ids;
        const auto logs = backend().qualityLogs();
        // Starts at the first record of this test: with 4 older records and 5 in all, just index 4
        // is returned.
        for (size_t i = logsBefore; i < logs.size(); ++i) {
            ids.push_back(logs[i].value("identifier", ""));
        }
        return ids;
    }
    bool waitForLogs(size_t count) {
        // Waits for at least this many records and does not notice extra ones; tests compare the
        // whole list afterwards to catch those.
        return kit.runUntil([&] { return loggedIdentifiers().size() >= count; });
    }

    platform::hosttest::KitWindow kit{{320, 568}};
    std::unique_ptr<NRVCashierWebService> webService;
    size_t logsBefore = 0;
    std::shared_ptr<platform::ui::ViewController> root =
        std::make_shared<platform::ui::ViewController>();
    std::shared_ptr<ScriptedReaderAccess> readers = std::make_shared<ScriptedReaderAccess>();
    // Initialised from readers->events, so readers has to stay declared above it.
    std::shared_ptr<RecordingWalkthroughDelegate> delegate =
        std::make_shared<RecordingWalkthroughDelegate>(readers->events);
    std::shared_ptr<KLVWalkthroughPinPlusAudioViewController> walkthrough;
    std::shared_ptr<platform::ui::NavigationController> navigation;
};

} // namespace payment::test
