/*
 * Checks what the firmware screen displays in each state, without running an update. The tests
 * force states and progress values through the screen's setters and then read its labels, buttons,
 * frames and, for some states, a snapshot. The phone tests first call open(), which fetches a real
 * answer from the back-end double and presents the screen in a navigation container; the pad test
 * lays out a screen of its own outside the window.
 */
#include "payment/reader-setup/firmware/KLVPinPlusFirmwareUpdateVC.h"
#include "payment/reader-setup/firmware/tests/support/FirmwareRules.h"
#include "payment/reader-setup/firmware/tests/window/FirmwareWindowFixture.h"

#include "platform/ui/test/ContrastAudit.h"
#include "platform/ui/test/ReferenceImage.h"
#include "platform/ui/test/TestFonts.h"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>

namespace payment::test {
namespace {

using namespace std::chrono_literals;
namespace ui = platform::ui;

class FirmwareDisplayWindowTest : public FirmwareWindowFixture {
protected:
    void open() {
        backend().setRules(nlohmann::json::array({twoFileFirmwareRule()}));
        bool answered = false;
        KLVFirmwareUpdateManager::sharedInstance().getFirmwareUpdateForReader(
            reader->reader, KLVFirmwareUpdatePolicyAlwaysQuery, [&](auto info, auto) {
                // The answer goes to the screen before it is presented, so it opens with the two
                // offered files already known.
                screen->setFirmwareUpdateInfo(info);
                answered = true;
            });
        ASSERT_TRUE(kit.runUntil([&] { return answered; }));
        presenter->present(std::make_shared<KLVNavigationControllerWithDefaultRotation>(screen),
                           false);
        // Gives the presentation time to settle before a test reads frames or takes pictures.
        kit.advance(500ms);
    }

    // Created together with the fixture object, before any test body runs. A test that needs
    // another device size therefore has to build its own screen after changing the size.
    std::shared_ptr<KLVPinPlusFirmwareUpdateVC> screen =
        KLVPinPlusFirmwareUpdateVC::viewControllerWithDefaultNib();
};

// Each state's texts and buttons; those with a reviewed picture also read at 4.5:1 as drawn.
TEST_F(FirmwareDisplayWindowTest, EachStateShowsItsTextsButtonsAndPicture) {
    struct Row {
        KLVFirmwareUpdateState state;
        std::string title;
        // Empty means that the start button has no title at all in this state, which goes with the
        // button being hidden.
        std::optional<std::string> startTitle;
        bool startShown;
        bool cancelShown;
        bool textShown;
        // Null skips both the picture comparison and the contrast check for the row.
        const char* reference;
    };
    // The states are applied one after another to the same screen, so each row also checks that
    // nothing is left over from the row before. Canceling, for example, follows downloading and
    // must hide the cancel button and the progress area again.
    const Row rows[] = {
        {KLVFirmwareUpdateStateReady, "A firmware update is available", "Start update", true, false,
         true, "firmware-ready.png"},
        {KLVFirmwareUpdateStateDownloadingFirmware, "Updating the card reader", std::nullopt, false,
         true, true, "firmware-downloading.png"},
        {KLVFirmwareUpdateStateCanceling, "Cancelling", std::nullopt, false, false, true, nullptr},
        {KLVFirmwareUpdateStateCanceled, "Update cancelled", "Start again", true, false, true,
         nullptr},
        {KLVFirmwareUpdateStateFailed, "Update failed", "Try again", true, false, true,
         "firmware-failed.png"},
        {KLVFirmwareUpdateStateSuccess, "Update complete", "Done", true, false, false,
         "firmware-success.png"},
        {KLVFirmwareUpdateStateReaderNotConnected, "Card reader not connected", "Connect", true,
         false, true, "firmware-not-connected.png"},
        {KLVFirmwareUpdateStateReconnecting, "Looking for the card reader", std::nullopt, false,
         false, true, nullptr},
        {KLVFirmwareUpdateStateCheckingForUpdate, "Checking for updates", "Start update", true,
         false, true, nullptr},
    };
    // The pictures depend on the glyphs drawn, so the fonts are fixed before the screen is first
    // laid out.
    ui::test::pinTestFonts();
    open();
    for (const auto& row : rows) {
        screen->setUpdateState(row.state);
        // Of the listed states, only downloading shows the progress area and takes away the left
        // bar button; the two checks below share this flag.
        const bool transferring = row.state == KLVFirmwareUpdateStateDownloadingFirmware;
        EXPECT_EQ(screen->labelTitle().text(), row.title) << row.state;
        EXPECT_EQ(screen->buttonStart().title(ui::ControlState::Normal), row.startTitle)
            << row.state;
        EXPECT_EQ(!screen->buttonStart().isHidden(), row.startShown) << row.state;
        EXPECT_EQ(!screen->buttonCancel().isHidden(), row.cancelShown) << row.state;
        EXPECT_EQ(!screen->textView().isHidden(), row.textShown) << row.state;
        EXPECT_EQ(!screen->containerViewProgress().isHidden(), transferring) << row.state;
        EXPECT_EQ(screen->navigationItem().leftBarButtonItem() == nullptr, transferring)
            << row.state;
        EXPECT_EQ(!screen->imageViewCenter().isHidden(), row.state == KLVFirmwareUpdateStateSuccess)
            << row.state;
        if (row.reference) {
            // Lets running animations end, so that the snapshot shows the final look of the state.
            kit.advance(600ms);
            EXPECT_TRUE(ui::test::matchesReference(
                kit.snapshotPNG(),
                std::string("payment/reader-setup/firmware/tests/references/") + row.reference))
                << row.state;
            EXPECT_EQ(ui::test::unreadableTexts(kit.window()), std::vector<std::string>{})
                << row.state;
        }
    }
}

TEST_F(FirmwareDisplayWindowTest, TheReaderInformationShowsADashForWhatIsMissing) {
    // The scripted reader has no battery value either, so two of the three lines of reader
    // information must fall back to a dash, while the serial number stays.
    reader->reader->setFormattedFirmwareVersion(std::nullopt);
    open();
    screen->setFirmwareUpdateInfo(
        KLVFirmwareUpdateInfo::initWithJson(nlohmann::json{{"up_to_date", true}}));
    // Leaves the ready state and enters it again, so that its texts are made from the answer just
    // set and not from the one given by open().
    screen->setUpdateState(KLVFirmwareUpdateStateFailed);
    screen->setUpdateState(KLVFirmwareUpdateStateReady);
    EXPECT_EQ(screen->labelTitle().text(), "Your card reader is up to date");
    EXPECT_EQ(screen->textView().text(), "Serial number: SN-0042\nFirmware: -\nBattery: -");
    // With nothing to install there is nothing to start, although the ready state normally offers
    // the button.
    EXPECT_TRUE(screen->buttonStart().isHidden());
}

TEST_F(FirmwareDisplayWindowTest, TheSpinnerTurnsUntilThereIsAnEstimateAndTheFramesFollowThePhone) {
    open();
    screen->setUpdateState(KLVFirmwareUpdateStateDownloadingFirmware);
    // An infinite remaining time means that there is no estimate yet: the spinner turns and the
    // time label stays hidden.
    screen->setProgress(0.02, std::numeric_limits<double>::infinity(), false);
    EXPECT_TRUE(screen->progressActivityIndicator().isAnimating());
    EXPECT_TRUE(screen->labelProgressETA().isHidden());
    // 0.424 is shown as 42 %, and 125 seconds, a little over two minutes, as 2 min. The finite
    // time also stops the spinner.
    screen->setProgress(0.424, 125, false);
    EXPECT_EQ(screen->labelProgressPercent().text(), "42 %");
    EXPECT_EQ(screen->labelProgressETA().text(), "2 min");
    EXPECT_FALSE(screen->progressActivityIndicator().isAnimating());

    // The title's top is read from the layout and the other frames are derived from it. With
    // margins of 10 and rows of 44, cancel starts at h - 54, and the progress area one row and one
    // gap higher at h - 108. The text fills what remains between the title and the progress area.
    const double top = screen->labelTitle().frame().origin.y;
    const double h = screen->view().bounds().size.height;
    EXPECT_EQ(screen->labelTitle().frame(), ui::Rect({10, top}, {300, 44}));
    EXPECT_EQ(screen->buttonCancel().frame(), ui::Rect({10, h - 54}, {300, 44}));
    EXPECT_EQ(screen->containerViewProgress().frame(), ui::Rect({0, h - 108}, {320, 44}));
    EXPECT_EQ(screen->textView().frame(), ui::Rect({10, top + 54}, {300, h - 108 - top - 54}));
}

TEST_F(FirmwareDisplayWindowTest, ThePadLayoutHasWiderMarginsAndATallerTitle) {
    // Has to come before the screen is created, so that the screen is built for the larger device.
    platform::Device::current().setScreenSize(1024, 768);
    auto pad = KLVPinPlusFirmwareUpdateVC::viewControllerWithDefaultNib();
    pad->view().setFrame({0, 0, 540, 620});
    pad->view().setNeedsLayout();
    pad->view().layoutIfNeeded();
    const double top = pad->labelTitle().frame().origin.y;
    EXPECT_GE(top, 44);
    EXPECT_EQ(pad->labelTitle().frame(), ui::Rect({20, top}, {500, 88}));
    // The margin is 20 here: 620 - 44 - 20 gives 556, and 540 - 2 * 20 gives the width of 500.
    EXPECT_EQ(pad->buttonStart().frame(), ui::Rect({20, 556}, {500, 44}));
    EXPECT_EQ(pad->containerViewProgress().frame(), ui::Rect({0, 448}, {540, 44}));
}

} // namespace
} // namespace payment::test
