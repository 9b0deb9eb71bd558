// The app's reader set-up as installReaderSetup() leaves it: the container's walkthroughs hand
// their reports on for as long as their screen lives, and the facade's screens offer the
// checkout preferences and switch the plug-in notices.
#include "payment/checkout/KLVCheckoutScreens.h"
#include "payment/reader-setup/audio-walkthrough/ZUDCardReaderStateUINotificationCenter.h"
#include "payment/reader-setup/container/KLVReaderSetupInstallation.h"
#include "payment/reader-setup/container/KLVTerminalSetupWalkthroughs.h"
#include "payment/reader-setup/container/ZUDSettingReaderManualSelectVC.h"
#include "payment/reader-setup/walkthrough/KLVWalkthroughVC.h"
#include "payment/screens/KLVPaymentCheckoutScreens.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace payment {
namespace {

using platform::ui::ViewController;

// Stands in for the container and writes each ending as its route plus two digits, success then
// retry: a failed cable ending that asks for a retry becomes "cable 01".
class RecordingContainer final : public KLVTerminalSetupWalkthroughDelegate {
public:
    void walkthroughControllerDidFinishWithSuccessRetryWithCable(ViewController&, bool success,
                                                                 bool retry) override {
        ends.push_back(std::string("cable ") + (success ? "1" : "0") + (retry ? "1" : "0"));
    }
    void walkthroughControllerDidFinishWithSuccessRetryWithBTLE(ViewController&, bool success,
                                                                bool retry) override {
        ends.push_back(std::string("btle ") + (success ? "1" : "0") + (retry ? "1" : "0"));
    }
    void walkthroughControllerDidDetectWithSuccess(ViewController&, bool success) override {
        detections.push_back(success);
    }

    std::vector<std::string> ends;
    std::vector<bool> detections;
};

class ReaderSetupInstallationTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The checkout screens are shared by the whole process, so those in place are kept before
        // the installation replaces them, and TearDown puts them back.
        previous_ = checkoutScreens();
        installPaymentCheckoutScreens(nullptr);
        installReaderSetup();
    }
    void TearDown() override {
        // The notice centre is a shared instance and a test here turns both of its switches off.
        // They are turned on again so that later tests do not start with the notices silenced.
        auto& tips = ZUDCardReaderStateUINotificationCenter::sharedInstance();
        tips.setEnabled(true);
        tips.setShouldShowTooltipsForReaderStatusChanges(true);
        setCheckoutScreens(previous_);
    }

private:
    std::shared_ptr<KLVCheckoutScreens> previous_;
};

TEST_F(ReaderSetupInstallationTest, AWalkthroughsReportsReachTheContainerWhileItsScreenLives) {
    auto container = std::make_shared<RecordingContainer>();
    auto screen = makeTerminalSetupWalkthrough(KLVTerminalSetupWalkthroughKind::Adyen, container);
    auto walkthrough = std::dynamic_pointer_cast<KLVWalkthroughVC>(screen);
    ASSERT_NE(walkthrough, nullptr);
    // This is a strong reference, so while the test holds it the relay cannot expire, whatever
    // happens to the screen.
    auto relay = walkthrough->delegate();
    ASSERT_NE(relay, nullptr) << "the walkthrough's delegate lives with the screen";

    relay->walkthroughControllerDidDetectWithSuccess(*walkthrough, true);
    // The Adyen walkthrough reports a plain ending with no route in its name; the relay passes it
    // on through the container's cable call, hence "cable 01" below.
    relay->walkthroughControllerDidFinishWithSuccess(*walkthrough, false, true);
    EXPECT_EQ(container->detections, std::vector<bool>{true});
    EXPECT_EQ(container->ends, std::vector<std::string>{"cable 01"});

    // The weak pointers are taken before the strong ones are dropped. walkthrough and screen share
    // one object, so both must be reset, along with relay, before either check can hold. If screen
    // and relay owned each other, neither would expire.
    std::weak_ptr<KLVWalkthroughVC> gone = walkthrough;
    std::weak_ptr<KLVWalkthroughVCDelegate> relayGone = relay;
    relay.reset();
    walkthrough.reset();
    screen.reset();
    EXPECT_TRUE(gone.expired());
    EXPECT_TRUE(relayGone.expired()) << "the relay goes with its screen";
}

// Changes are made through the facade's centre and read back from the shared instance, which
// proves that the two are connected. The status-change setting is turned off first, so that
// enabled() can be seen to stay true before it is switched off in turn.
TEST_F(ReaderSetupInstallationTest, TheFacadesScreensOfferThePreferencesAndSwitchTheNotices) {
    auto screens = checkoutScreens();
    ASSERT_NE(screens, nullptr);
    auto preferences = screens->makeCheckoutPreferenceScreen();
    ASSERT_NE(preferences, nullptr);
    EXPECT_NE(
        std::dynamic_pointer_cast<ZUDSettingReaderManualSelectVC>(preferences->viewController()),
        nullptr);

    auto& tips = ZUDCardReaderStateUINotificationCenter::sharedInstance();
    auto& centre = screens->readerStatusTooltipCentre();
    centre.setShouldShowTooltipsForReaderStatusChanges(false);
    EXPECT_FALSE(tips.shouldShowTooltipsForReaderStatusChanges());
    EXPECT_TRUE(centre.enabled()) << "quieting the notices leaves the app's switch alone";
    centre.setEnabled(false);
    EXPECT_FALSE(tips.enabled());
}

} // namespace
} // namespace payment
