// The activity overlay in a real window: its timings on the virtual clock, real clicks that
// it blocks (the whole app over the window, one view otherwise), and its result marks.
#include "payment/NRVUIElements/KitCheckoutUserInterface.h"
#include "payment/NRVUIElements/ZUDNetworkActivityView.h"
#include "platform/host/testing/KitWindow.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/test/ReferenceImage.h"

#include <gtest/gtest.h>

namespace payment {
namespace {

using namespace platform;
using ui::make;

// The action captures `this`, so a Counted has to stay at one address while its button can be
// tapped; copying or moving it would leave the count with the old object.
struct Counted {
    std::shared_ptr<ui::Button> button = ui::Button::withType(ui::ButtonType::System);
    int taps = 0;

    explicit Counted(ui::Rect frame) {
        button->setTitle("Tap");
        button->setFrame(frame);
        button->addAction(ui::ControlEvent::TouchUpInside, [this](ui::Control&) { ++taps; });
    }
};

// In window coordinates the outside button is centred at (50, 30) and the panel's at (150, 90).
// The overlay centred over the window starts at y 100, so it covers neither centre: a click that
// is lost was blocked, not merely hidden by the overlay's own square.
struct NetworkActivity : ::testing::Test {
    hosttest::KitWindow kit{{400, 300}};
    std::shared_ptr<ui::View> root = make<ui::View>(ui::Rect{0, 0, 400, 300});
    Counted outside{{10, 10, 80, 40}};
    std::shared_ptr<ui::View> panel = make<ui::View>(ui::Rect{100, 60, 300, 240});
    Counted inPanel{{10, 10, 80, 40}};
    std::shared_ptr<ZUDNetworkActivityView> overlay = make<ZUDNetworkActivityView>();

    void SetUp() override {
        root->addSubview(outside.button);
        panel->addSubview(inPanel.button);
        root->addSubview(panel);
        kit.showView(root);
    }
    // The block is a state of the whole application, so one left behind would also swallow the
    // clicks of later tests.
    void TearDown() override { EXPECT_FALSE(ui::Application::isIgnoringInteraction()); }

    // Clicks where the button is, whatever is in the way.
    int clicksReaching(Counted& target) {
        // The result is the difference made by this click alone, so a test can call this
        // repeatedly without resetting the counter.
        int before = target.taps;
        EXPECT_TRUE(kit.clickAt(kit.centreOf(*target.button)));
        return target.taps - before;
    }
    // The lookup runs afresh on each call and gives null when the overlay holds no such view,
    // which the tests use to see the spinner replaced by the mark.
    ui::View* spinner() { return overlay->viewWithTag(ZUDNetworkActivityView::kSpinnerTag); }
    ui::View* mark() { return overlay->viewWithTag(ZUDNetworkActivityView::kResultImageTag); }
};

TEST_F(NetworkActivity, ShowsCentredWithASpinnerAndGrowsInFromHalfSize) {
    EXPECT_EQ(overlay->frame().size, (ui::Size{100, 100}));
    overlay->showInView(kit.window().shared_from_this());
    // Centred: (400 - 100) / 2 = 150 and (300 - 100) / 2 = 100.
    EXPECT_EQ(overlay->frame(), (ui::Rect{150, 100, 100, 100}));
    ASSERT_NE(spinner(), nullptr);
    // The spinner has to sit on a whole point; an x of 31.5 would fail here.
    EXPECT_EQ(spinner()->frame().origin.x, std::round(spinner()->frame().origin.x));
    // The clock has not moved yet, so these are the animation's starting values: fully transparent
    // and at half scale.
    EXPECT_DOUBLE_EQ(overlay->presentationAlpha(), 0);
    EXPECT_DOUBLE_EQ(overlay->presentationTransform().a, 0.5);
    kit.advance(seconds(0.1));
    EXPECT_GT(overlay->presentationAlpha(), 0.2);
    EXPECT_LT(overlay->presentationAlpha(), 0.8);
    // This brings the total to 0.22 seconds, by which time the growth must be complete. The wide
    // bounds at 0.1 seconds leave the exact curve open.
    kit.advance(seconds(0.12));
    EXPECT_DOUBLE_EQ(overlay->presentationAlpha(), 1);
    EXPECT_TRUE(overlay->presentationTransform().isIdentity());
    overlay->dismiss();
}

TEST_F(NetworkActivity, OverTheWindowNoRealClickReachesAnythingUntilDismissed) {
    overlay->show();
    kit.advance(seconds(0.3));
    EXPECT_TRUE(overlay->didDisableOutsideUserInteractionOnWindow());
    EXPECT_EQ(clicksReaching(outside), 0);
    EXPECT_EQ(clicksReaching(inPanel), 0);
    // The overlay is already up, so showing it again must not add a second block that the single
    // dismiss below would leave in place.
    overlay->showInView(kit.window().shared_from_this());
    overlay->dismiss();
    EXPECT_FALSE(ui::Application::isIgnoringInteraction()) << "showing twice blocked once";
    // No virtual time passes between the dismiss and this click, so the overlay is still fading
    // when the button gets it.
    EXPECT_EQ(clicksReaching(outside), 1) << "touches come back at once, while it fades";
    kit.advance(seconds(0.25));
    EXPECT_EQ(overlay->superview(), nullptr);
}

TEST_F(NetworkActivity, InAViewOnlyThatViewStopsTakingClicks) {
    overlay->showInView(panel);
    kit.advance(seconds(0.3));
    // The block now sits on the panel's own interaction flag, and the application's flag stays
    // clear.
    EXPECT_FALSE(ui::Application::isIgnoringInteraction());
    EXPECT_EQ(clicksReaching(inPanel), 0);
    EXPECT_EQ(clicksReaching(outside), 1);
    // Moved to another view, the overlay takes its block along.
    overlay->showInView(root);
    EXPECT_TRUE(panel->isUserInteractionEnabled());
    EXPECT_FALSE(root->isUserInteractionEnabled());
    overlay->dismiss();
    // A repeated dismiss has to be harmless: root must end up enabled.
    overlay->dismiss();
    EXPECT_TRUE(root->isUserInteractionEnabled());
    EXPECT_EQ(clicksReaching(inPanel), 1);
}

TEST_F(NetworkActivity, AnOutcomeFlipsToItsMarkHoldsAndFades) {
    struct Case {
        bool success;
        // As the cases show, bit 1 lets a success show its mark and bit 2 a failure. Mask 3 shows
        // either, while a success with mask 2 or a failure with mask 1 goes without.
        unsigned mask;
        bool showsMark;
    } cases[] = {{true, 3, true}, {false, 3, true}, {true, 2, false}, {false, 1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.success) + " mask " + std::to_string(c.mask));
        // Each case needs a new overlay, since the last one has already been dismissed. The
        // spinner and mark helpers read this field, so they follow the replacement.
        overlay = make<ZUDNetworkActivityView>();
        overlay->show();
        kit.advance(seconds(0.3));
        overlay->dismissWithSuccess(c.success, c.mask);
        if (!c.showsMark) {
            EXPECT_FALSE(ui::Application::isIgnoringInteraction()) << "fades out at once";
            // The two steps bracket the end of the fade: still attached after 0.19 seconds, gone
            // after 0.22.
            kit.advance(seconds(0.19));
            EXPECT_NE(overlay->superview(), nullptr);
            kit.advance(seconds(0.03));
            EXPECT_EQ(overlay->superview(), nullptr);
            EXPECT_EQ(mark(), nullptr);
            continue;
        }
        // Measured from the dismissal, the checks fall at 0.49 (flipping), 0.99 (holding), 1.02
        // (fading, touches back), 1.19 (still attached) and 1.22 seconds (removed). Changing one
        // step shifts all the later ones.
        kit.advance(seconds(0.49));
        EXPECT_NE(mark(), nullptr);
        EXPECT_EQ(spinner(), nullptr);
        EXPECT_TRUE(ui::Application::isIgnoringInteraction()) << "still flipping";
        kit.advance(seconds(0.5));
        EXPECT_TRUE(ui::Application::isIgnoringInteraction()) << "holding the mark";
        EXPECT_DOUBLE_EQ(overlay->presentationAlpha(), 1);
        kit.advance(seconds(0.03));
        EXPECT_FALSE(ui::Application::isIgnoringInteraction()) << "fading";
        kit.advance(seconds(0.17));
        EXPECT_NE(overlay->superview(), nullptr);
        kit.advance(seconds(0.03));
        EXPECT_EQ(overlay->superview(), nullptr);
        // The overlay has left the window, but the fixture still owns it, so its mark can be
        // examined.
        auto* image = dynamic_cast<ui::ImageView*>(mark());
        ASSERT_NE(image, nullptr);
        EXPECT_NE(image->image(), nullptr);
        EXPECT_EQ(image->frame().size, (ui::Size{37, 37}));
    }
}

TEST_F(NetworkActivity, TheMarksLookAsReviewed) {
    for (bool success : {true, false}) {
        overlay = make<ZUDNetworkActivityView>();
        overlay->show();
        kit.advance(seconds(0.3));
        overlay->dismissWithSuccess(success);
        // 0.55 seconds falls within the hold, after the flip and before the fade, so the mark is
        // drawn at rest.
        kit.advance(seconds(0.55));
        EXPECT_TRUE(ui::test::matchesReference(
            kit.snapshotPNG(*overlay),
            std::string("payment/NRVUIElements/tests/references/network-activity-") +
                (success ? "success" : "failure") + ".png"));
        // At 1.55 seconds the overlay is gone and its block lifted, so the next pass starts clean.
        kit.advance(seconds(1));
    }
}

TEST_F(NetworkActivity, TheCheckoutEnginesHandleNeverLeavesTheAppBlocked) {
    installKitCheckoutUserInterface();
    auto handle = checkoutUserInterface()->showActivityOverlay();
    kit.advance(seconds(0.3));
    EXPECT_TRUE(ui::Application::isIgnoringInteraction());
    EXPECT_EQ(clicksReaching(outside), 0);
    handle->dismissWithSuccess(true);
    // The engine may call both, so the plain dismiss after the outcome must not upset the release
    // of the block.
    handle->dismiss();
    kit.advance(seconds(1.3));
    EXPECT_FALSE(ui::Application::isIgnoringInteraction());
    EXPECT_EQ(clicksReaching(outside), 1);

    handle = checkoutUserInterface()->showActivityOverlay();
    EXPECT_TRUE(ui::Application::isIgnoringInteraction());
    // Dropping the last reference without any dismiss must lift the block at once, before the
    // clock moves.
    handle.reset();
    EXPECT_FALSE(ui::Application::isIgnoringInteraction()) << "a dropped handle lets go";
    kit.advance(seconds(0.3));
    // The handle gives no access to its overlay, so the window's subviews are searched by type.
    for (const auto& view : kit.window().subviews()) {
        EXPECT_EQ(dynamic_cast<ZUDNetworkActivityView*>(view.get()), nullptr) << "faded away";
    }
    // The interface was installed globally; clearing it keeps it from reaching other tests.
    setCheckoutUserInterface(nullptr);
}

} // namespace
} // namespace payment
