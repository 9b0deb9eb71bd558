#include "payment/reader-setup/container/KLVTerminalSetupNavigationController.h"
#include "payment/reader-setup/container/tests/window/WalkthroughStandIns.h"
#include "payment/reader-setup/firmware/KLVPinPlusFirmwareUpdateVC.h"
#include "payment/reader-setup/firmware/tests/support/FirmwareRules.h"
#include "payment/reader-setup/firmware/tests/window/FirmwareWindowFixture.h"
#include "payment/screens/KLVReaderSetupScreens.h"

#include "platform/ui/Image.h"

#include <gtest/gtest.h>

#include <chrono>

namespace payment::test {
namespace {

using namespace std::chrono_literals;
namespace ui = platform::ui;
using Kind = KLVTerminalSetupWalkthroughKind;

TEST(TerminalSetupChoiceTest, TheWalkthroughFollowsPreferenceBluetoothAndSavedConnection) {
    struct Case {
        KLVTerminalSetupSituation situation;
        Kind kind;
    };
    // The first two rows show the Adyen preference winning whatever the other values are. Next, a
    // saved connection decides by its own kind, even where Bluetooth is supported; with none
    // saved, Bluetooth support picks BluetoothLE. The last two rows differ in the final number
    // alone: 1 gives the cable and 8 gives BluetoothLE.
    const Case cases[] = {
        {{true, false, true, false, 1}, Kind::Adyen},
        {{true, true, false, true, 16}, Kind::Adyen},
        {{false, true, true, false, 1}, Kind::AudioCable},
        {{false, true, true, true, 1}, Kind::BluetoothLE},
        {{false, true, false, false, 1}, Kind::BluetoothLE},
        {{false, false, false, false, 1}, Kind::AudioCable},
        {{false, false, false, false, 8}, Kind::BluetoothLE},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(chooseTerminalSetupWalkthrough(c.situation), c.kind)
            << c.situation.adyenPreference << c.situation.bluetoothSupported
            << c.situation.savedConnection << c.situation.connectionBluetooth;
    }
}

struct RecordedDismissals : KLVTerminalSetupDelegate {
    std::vector<std::pair<unsigned long, bool>> calls;
    // Taken at the moment of the call, because by the time a test looks, the set-up has gone and
    // the order could no longer be told.
    bool stillPresentedWhenTold = false;
    void terminalSetupDidDismissFromState(KLVTerminalSetupNavigationController& setup,
                                          KLVTerminalSetupStep step, bool success) override {
        stillPresentedWhenTold = setup.presentingViewController() != nullptr;
        calls.emplace_back(step, success);
    }
};

class TerminalSetupWindowTest : public FirmwareWindowFixture {
protected:
    void SetUp() override {
        // The base class's set-up runs first; the rules are given to its backend afterwards, and a
        // test may replace them with its own.
        FirmwareWindowFixture::SetUp();
        backend().setRules(nlohmann::json::array({twoFileFirmwareRule()}));
    }

    void open(KLVTerminalSetupNavigationController::SetupPtr made =
                  KLVTerminalSetupNavigationController::terminalSetup()) {
        setup = std::move(made);
        ASSERT_TRUE(setup);
        setup->setSetupDelegate(dismissals);
        presenter->present(setup, false);
        kit.advance(500ms);
    }

    void detect() {
        auto walkthrough = standIns.last();
        walkthrough->delegate.lock()->walkthroughControllerDidDetectWithSuccess(*walkthrough, true);
    }

    // A snapshot that cannot be decoded gives a zero pixel, which fails the colour checks below
    // rather than stopping the run.
    ui::Image::Pixel pixelAt(int x, int y) {
        auto image = ui::Image::fromPNG(kit.snapshotPNG());
        return image ? (*image)->pixelAt(x, y) : ui::Image::Pixel{0, 0, 0, 0};
    }

    WalkthroughStandIns standIns;
    std::shared_ptr<RecordedDismissals> dismissals = std::make_shared<RecordedDismissals>();
    KLVTerminalSetupNavigationController::SetupPtr setup;
};

TEST_F(TerminalSetupWindowTest, StepsChooseTheFirstScreen) {
    // Step 2 has no screen, so no set-up is made; steps 0 and 1 are the walkthrough and the
    // firmware screen.
    EXPECT_FALSE(KLVTerminalSetupNavigationController::terminalSetupForStep(2, nullptr));
    auto info = KLVFirmwareUpdateInfo::initWithJson(nlohmann::json{{"up_to_date", false}});
    auto firmware = KLVTerminalSetupNavigationController::terminalSetupFirmwareUpdate(info);
    auto screen =
        std::dynamic_pointer_cast<KLVPinPlusFirmwareUpdateVC>(firmware->viewControllers().at(0));
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->firmwareUpdateInfo(), info);

    // A saved audio connection leads to the cable walkthrough, the same rule as in the choice
    // table, now read from the reader itself.
    reader->savedConnection = true;
    reader->connection = ZUDConnectionTypeAudio;
    auto cable = KLVTerminalSetupNavigationController::terminalSetup();
    EXPECT_EQ(cable->viewControllers().size(), 1u);
    EXPECT_EQ(standIns.last()->kind, Kind::AudioCable);

    // After installation the free function terminalSetup() must hand out this container class.
    installTerminalSetup();
    EXPECT_TRUE(std::dynamic_pointer_cast<KLVTerminalSetupNavigationController>(terminalSetup()));
}

TEST_F(TerminalSetupWindowTest, ADetectedReaderGetsOneOfferAndUpdateNowSwapsInTheFirmwareScreen) {
    open();
    detect();
    ASSERT_TRUE(kit.runUntil([&] { return setup->updateAlertView() != nullptr; }));
    kit.advance(300ms);
    auto alert = setup->updateAlertView();
    EXPECT_EQ(alert->title(), "Firmware update");
    // A second detection while the offer is up must leave the same alert in place, which is why
    // the alert from the first one was kept for comparison.
    detect();
    ASSERT_TRUE(kit.runUntil([&] { return setup->firmwareUpdateInfo() != nullptr; }));
    kit.advance(300ms);
    EXPECT_EQ(setup->updateAlertView(), alert) << "a second offer while one is shown";

    ASSERT_TRUE(clickAlertButton("Update now"));
    // The red walkthrough dissolves into the white firmware screen over 0.3 s of the clock.
    bool blended = false;
    // Twelve steps of 50 ms allow 600 ms, twice the length of the dissolve, and the loop stops at
    // the first mixed frame.
    for (int frame = 0; frame < 12 && !blended; ++frame) {
        kit.advance(50ms);
        const auto shown = pixelAt(3, 150);
        // Red has green 0 and white has green 255, so neither plain screen passes. Halfway
        // through, the pixel is about 255, 128, 128, which does.
        blended = shown.r > 230 && shown.g > 40 && shown.g < 215;
    }
    EXPECT_TRUE(blended);
    kit.advance(300ms);
    EXPECT_GT(pixelAt(3, 150).g, 240);
    auto screen =
        std::dynamic_pointer_cast<KLVPinPlusFirmwareUpdateVC>(setup->viewControllers().at(0));
    ASSERT_TRUE(screen);
    // One controller left means the firmware screen replaced the walkthrough rather than being
    // pushed on top of it.
    EXPECT_EQ(setup->viewControllers().size(), 1u);
    EXPECT_EQ(screen->firmwareUpdateInfo(), setup->firmwareUpdateInfo());
}

TEST_F(TerminalSetupWindowTest,
       LaterKeepsTheWalkthroughAndClosingDismissesTheOfferWithoutSwitching) {
    open();
    detect();
    ASSERT_TRUE(kit.runUntil([&] { return setup->updateAlertView() != nullptr; }));
    kit.advance(300ms);
    ASSERT_TRUE(clickAlertButton("Later"));
    kit.advance(300ms);
    EXPECT_FALSE(setup->updateAlertView());
    EXPECT_EQ(setup->viewControllers().at(0), standIns.last());

    // Choosing "Later" cleared the offer, so another detection may bring a new one. It is left
    // open on purpose, to be still showing when the walkthrough ends.
    detect();
    ASSERT_TRUE(kit.runUntil([&] { return setup->updateAlertView() != nullptr; }));
    auto walkthrough = standIns.last();
    walkthrough->delegate.lock()->walkthroughControllerDidFinishWithSuccessRetryWithCable(
        *walkthrough, true, false);
    kit.advance(1s);
    EXPECT_FALSE(shownAlert());
    EXPECT_EQ(setup->viewControllers().at(0), walkthrough);
    // Step 0 is the walkthrough: closing under an open offer must not count as accepting it, so
    // the set-up ends from that step, successfully, and tells its delegate once.
    EXPECT_EQ(dismissals->calls, (std::vector<std::pair<unsigned long, bool>>{{0, true}}));
    EXPECT_FALSE(dismissals->stillPresentedWhenTold);
    EXPECT_TRUE(setup->isBeingDismissed());

    setup->presentFirmwareUpdateAlert();
    EXPECT_FALSE(setup->updateAlertView()) << "no offer while going away";
}

TEST_F(TerminalSetupWindowTest, WalkthroughsAndTheFirmwareScreenSwapTheRoot) {
    open();
    auto first = standIns.last();
    // Failure with a retry keeps the set-up open and makes a new walkthrough of the kind named by
    // the call: the cable call gives AudioCable, and the BTLE call further down gives BluetoothLE.
    // Locking the weak delegate keeps the container alive for the length of the call.
    first->delegate.lock()->walkthroughControllerDidFinishWithSuccessRetryWithCable(*first, false,
                                                                                    true);
    EXPECT_EQ(standIns.last()->kind, Kind::AudioCable);
    EXPECT_EQ(setup->viewControllers(), std::vector<ui::ViewController::Ptr>{standIns.last()});
    auto cable = standIns.last();
    cable->delegate.lock()->walkthroughControllerDidFinishWithSuccessRetryWithBTLE(*cable, false,
                                                                                   true);
    EXPECT_EQ(standIns.last()->kind, Kind::BluetoothLE);

    auto info = KLVFirmwareUpdateInfo::initWithJson(nlohmann::json{{"up_to_date", false}});
    setup->presentViewController(setup->viewControllerForStep(1, info));
    auto screen =
        std::dynamic_pointer_cast<KLVPinPlusFirmwareUpdateVC>(setup->viewControllers().at(0));
    ASSERT_TRUE(screen);
    // The same pair, no success but a retry, sends the firmware screen back to a walkthrough. None
    // of these swaps is a dismissal, so the recorder stays empty.
    setup->firmwareUpdateVCDidFinishWithSucces(*screen, false, true);
    EXPECT_EQ(setup->viewControllers(), std::vector<ui::ViewController::Ptr>{standIns.last()});
    EXPECT_TRUE(dismissals->calls.empty());
}

TEST_F(TerminalSetupWindowTest, AFirmwareAnswerAfterTheContainerWentDoesNothing) {
    backend().setRules(nlohmann::json::array(
        {{{"rpc", "get_firmware_update"}, {"result", {{"up_to_date", false}}}, {"delay", 0.3}}}));
    // The set-up is not presented here, so this pointer is its one lasting owner and resetting it
    // destroys the container.
    setup = KLVTerminalSetupNavigationController::terminalSetup();
    detect();
    std::weak_ptr<KLVTerminalSetupNavigationController> gone = setup;
    setup.reset();
    // The container must go even though its firmware question is still under way, so the request
    // may not keep it alive.
    EXPECT_TRUE(gone.expired());
    // The answer is delayed by 0.3 s and so arrives after the container has gone. The waits follow
    // it through: request received, transfer finished, then a little time for anything queued
    // behind it.
    ASSERT_TRUE(
        kit.runUntil([&] { return callsOf(backend(), "get_firmware_update").size() == 1; }));
    EXPECT_TRUE(kit.runUntil([] { return platform::HttpsClient::transfersInFlight() == 0; }));
    kit.advance(100ms);
    EXPECT_FALSE(shownAlert());
}

} // namespace
} // namespace payment::test
