// The walkthrough carousel screens in a real window: their sizes on the short and the tall
// phone, the pages' insets, the retry that shakes the pictures, the overlay that hides the
// buttons, and a picture of every screen of the audio walkthrough.
#include "payment/NRVUIElements/KLVButton.h"
#include "payment/reader-setup/audio-walkthrough/KLVCarouselItem.h"
#include "payment/reader-setup/audio-walkthrough/KLVWalkthroughPinPlusAudioViewController.h"
#include "payment/reader-setup/audio-walkthrough/KLVWalkthroughReaderViewController.h"
#include "payment/reader-setup/audio-walkthrough/tests/support/ScriptedReaderAccess.h"
#include "platform/host/testing/KitWindow.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/LayerAnimation.h"
#include "platform/ui/MainScreen.h"
#include "platform/ui/test/ContrastAudit.h"
#include "platform/ui/test/ReferenceImage.h"

#include <gtest/gtest.h>

namespace payment {
namespace {

namespace ui = platform::ui;
using platform::seconds;
using platform::ui::test::matchesReference;

// Draws a block of one colour in code, so a page gets a picture of known size without loading an
// image file.
ui::Image::Ptr picture(const ui::Color& colour) {
    return ui::Image::render({120, 90}, 2, [&](ui::GraphicsContext& ctx) {
        ctx.fillRect({0, 0, 120, 90}, colour, 45);
    });
}

// A reader walkthrough of two pages and a retry button, in its navigation controller.
struct Walkthrough {
    // Puts the pages and the button on the screen before it becomes the root, and settles last, so
    // that a test can read final frames as soon as the constructor returns.
    explicit Walkthrough(platform::hosttest::KitWindow& kit) {
        auto first = std::make_shared<KLVCarouselItem>();
        first->setText("Plug the reader in.");
        first->setImage(picture(ui::Color::systemBlue()));
        // The second page is deliberately of another item type than the first, so one carousel
        // list holds both kinds.
        auto second = std::make_shared<NRVCarouselItem>();
        second->setText("Switch it on.");
        second->setImage(picture(ui::Color::black()));
        screen->setCarouselItems({first, second});
        retry->setTitle(std::string("Try again"));
        // The screen is handed the button below, so an action that owned the screen could make the
        // two keep each other alive. With a weak pointer, a click after the screen is gone does
        // nothing.
        std::weak_ptr<KLVWalkthroughReaderViewController> weak = screen;
        retry->setAction("TouchInside", [weak] {
            if (auto s = weak.lock()) {
                s->retryConnectionFromButton();
            }
        });
        screen->setButtons({retry});
        kit.setRootViewController(
            KLVWalkthroughViewController::navigationControllerWithWalkthrough(screen));
        screen->titleLabel()->setText("Connect the card reader");
        kit.settle();
    }

    // Both members are built by their initialisers before the constructor body runs, which is why
    // the body can already use them.
    std::shared_ptr<KLVWalkthroughReaderViewController> screen =
        std::make_shared<KLVWalkthroughReaderViewController>();
    std::shared_ptr<KLVButton> retry = KLVButton::buttonWithStyle(1);
};

// The button band starts 5 points below the top of its container and ends one side margin above
// the bottom of the view. With container 70 and side 5 it is 310 wide and 70 - 5 - 5 = 60 high;
// with container 85 and side 20 it is 280 wide and again 85 - 5 - 20 = 60 high.
TEST(WalkthroughCarousel, TakesTheSmallSizesOnA480PointPhoneAndTheLargeOnA568PointOne) {
    struct Profile {
        double height;
        double container;
        double bottom;
        double side;
        double header;
        int lines;
    };
    for (const auto& p : {Profile{480, 70, 80, 5, 40, 2}, Profile{568, 85, 100, 20, 75, 3}}) {
        // The main screen is set before the window and the walkthrough are built, so both are
        // created under the phone being tested.
        ui::setMainScreen(p.height < 568 ? ui::DeviceProfile::phone480()
                                         : ui::DeviceProfile::phone568());
        platform::hosttest::KitWindow kit({320, p.height});
        Walkthrough w(kit);
        auto& s = *w.screen;
        EXPECT_EQ(s.heightForButtonContainer(), p.container) << p.height;
        EXPECT_EQ(s.heightForBottom(), p.bottom) << p.height;
        const ui::Rect viewBounds = s.view().bounds();
        const ui::Rect band = s.buttonContainerView()->frame();
        EXPECT_DOUBLE_EQ(band.minX(), p.side) << p.height;
        EXPECT_DOUBLE_EQ(band.width(), 320 - 2 * p.side) << p.height;
        EXPECT_DOUBLE_EQ(band.minY(), viewBounds.height() - p.container + 5) << p.height;
        EXPECT_DOUBLE_EQ(band.height(), p.container - 5 - p.side) << p.height;
        EXPECT_DOUBLE_EQ(w.retry->frame().minX(), 5) << "button margin";
        EXPECT_EQ(s.headerView()->frame().height(), p.header) << p.height;
        EXPECT_EQ(s.titleLabel()->numberOfLines(), p.lines) << p.height;
        // On 320 points the text pages fill the width; the pictures keep 38 points each side.
        auto insets = s.mutlipleScrollViewControllerPageInsetsForRowAtIndex(s, 1);
        // Stops here when there are no insets, because the lines below dereference them.
        ASSERT_TRUE(insets);
        EXPECT_EQ(insets->left, 0);
        EXPECT_EQ(insets->right, 0);
        EXPECT_EQ(insets->top, 5);
        // Row 0 holds the pictures and row 1 the texts. Two margins of 38 points leave 320 - 76 =
        // 244 points for a picture.
        EXPECT_EQ(s.mutlipleScrollViewControllerHorizontalMarginForRowAtIndex(s, 0), 38.0);
        EXPECT_EQ(s.mutlipleScrollViewControllerHorizontalMarginForRowAtIndex(s, 1), 0.0);
        // The cast to int gives file names such as carousel-480.png; to_string on the double would
        // add decimals.
        EXPECT_TRUE(matchesReference(
            kit.snapshotPNG(), "payment/reader-setup/audio-walkthrough/tests/references/carousel-" +
                                   std::to_string(static_cast<int>(p.height)) + ".png"));
    }
    // The main screen outlives this test, so it is put back to the tall phone, whose height the
    // other tests' windows use.
    ui::setMainScreen(ui::DeviceProfile::phone568());
}

// The click reaches retryConnectionFromButton through the button's action. This plain reader
// screen has no connection to start, so the shake is the only answer the user gets, and a second
// round proves that it is not given just once.
TEST(WalkthroughCarousel, ARetryThatStartsNothingShakesThePicturesEveryTime) {
    platform::hosttest::KitWindow kit({320, 568});
    Walkthrough w(kit);
    auto pictures = w.screen->columnPagingScrollViewAtIndex(0);
    ASSERT_TRUE(pictures);
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(kit.click(*w.retry));
        // Counts the pages checked, since an empty row would otherwise pass without a single shake
        // being seen.
        size_t shaken = 0;
        for (const auto& page : pictures->subviews()) {
            // The cast gives null both when no animation is stored under the key and when it is of
            // another kind, so one assertion covers both.
            auto shake = std::dynamic_pointer_cast<ui::KeyframeAnimation>(
                page->layer().animationForKey("transform.rotation.z"));
            ASSERT_TRUE(shake);
            EXPECT_EQ(shake->keyPath, "transform.rotation.z");
            EXPECT_EQ(shake->duration, seconds(1.0));
            ASSERT_EQ(shake->values.size(), 6u);
            // The angles are in radians: 0.1309 is about 7.5 degrees, first one way and then the
            // other. The last of the six values is 0, so the picture ends upright.
            EXPECT_DOUBLE_EQ(std::get<double>(shake->values[1]), 0.1309);
            EXPECT_DOUBLE_EQ(std::get<double>(shake->values[2]), -0.1309);
            EXPECT_DOUBLE_EQ(std::get<double>(shake->values[5]), 0.0);
            ++shaken;
        }
        EXPECT_GT(shaken, 0u) << "round " << round;
        // Runs past the one-second shake, so the next round cannot mistake this round's animation
        // for its own.
        kit.advance(seconds(1.1));
    }
}

TEST(WalkthroughCarousel, TheOverlayHidesTheButtonsWhileItShows) {
    platform::hosttest::KitWindow kit({320, 568});
    Walkthrough w(kit);
    auto& s = *w.screen;
    // Dismissing with no overlay up must be harmless and leave the buttons as they are.
    s.dismissActivityView();
    EXPECT_FALSE(w.retry->isHidden()) << "without an overlay the buttons still show";
    s.showActivityView();
    auto overlay = s.activityView();
    ASSERT_TRUE(overlay);
    EXPECT_TRUE(w.retry->isHidden());
    EXPECT_FALSE(w.retry->isEnabled());
    EXPECT_FALSE(kit.reachable(*w.retry));
    // Shows are not counted: after two of them the same overlay is up, and the single dismissal
    // below removes it.
    s.showActivityView();
    EXPECT_EQ(s.activityView(), overlay) << "a second overlay is never stacked";
    s.dismissActivityView();
    EXPECT_FALSE(s.activityView());
    EXPECT_FALSE(w.retry->isHidden());
    EXPECT_TRUE(w.retry->isEnabled());
    // The buttons are back as soon as the overlay is dismissed, but the click is tried only after
    // 0.3 seconds have run.
    kit.advance(seconds(0.3));
    ASSERT_TRUE(kit.click(*w.retry));
}

// Every text on each screen reads at 4.5:1.
TEST(WalkthroughCarousel, EveryScreenOfTheAudioWalkthroughLooksAsReviewed) {
    platform::hosttest::KitWindow kit({320, 568});
    auto readers = std::make_shared<test::ScriptedReaderAccess>();
    // The reference pictures are those of a phone that supports Bluetooth, so this is set before
    // the walkthrough is created.
    readers->bluetoothSupported = true;
    auto walkthrough = KLVWalkthroughPinPlusAudioViewController::create(readers);
    kit.setRootViewController(
        KLVWalkthroughViewController::navigationControllerWithWalkthrough(walkthrough));
    kit.settle();
    // Jumps straight to each screen by its number and without animation, so no reader has to be
    // detected to reach the later ones.
    for (long screen = 1; screen <= 8; ++screen) {
        walkthrough->transitionToScreenType(screen, false);
        kit.settle();
        EXPECT_TRUE(matchesReference(kit.snapshotPNG(),
                                     "payment/reader-setup/audio-walkthrough/tests/references/"
                                     "audio-screen-" +
                                         std::to_string(screen) + ".png"))
            << "screen " << screen;
        // Comparing with an empty list, instead of testing for emptiness, makes a failure print
        // the texts that are hard to read.
        EXPECT_EQ(ui::test::unreadableTexts(kit.window()), std::vector<std::string>{})
            << "screen " << screen;
    }
}

} // namespace
} // namespace payment
