/*
 * Exercises the checkout's navigation controller: the layout of its summary strip and flap, their
 * texts, content insets, dismissal, follow-up screens and rotation. The fixture builds the
 * controller around a BareScreen with a payment manager, a request and a recording step
 * controller, and show presents it in a headless host. Tests change the request, the screen or the
 * device size and then read the bar, the recorded steps or the completion's arguments. The device
 * size is shared, so SetUp picks a phone and TearDown puts the usual size back.
 */
#include "payment/NRVUIElements/KLVColorStyle.h"
#include "payment/NRVUIElements/tests/RecordingAnalytics.h"
#include "payment/checkout/ZUDPaymentManager.h"
#include "payment/checkout/tests/RecordingStepController.h"
#include "payment/screens/KLVPaymentNavigationController.h"
#include "payment/screens/KLVPaymentNavigationSubViewController.h"
#include "platform/foundation/Device.h"
#include "platform/ui/HeadlessHost.h"
#include "platform/ui/Image.h"
#include "platform/ui/test/TestFonts.h"

#include <gtest/gtest.h>

namespace payment {
namespace {

using platform::ui::HeadlessHost;
using platform::ui::ViewController;

// A screen under a bar of exactly 44 points.
class BareScreen : public KLVPaymentNavigationSubViewController {
public:
    // Hiding the status bar keeps the navigation bar at 44 points. The inset test uses a plain
    // controller instead and gets 64.
    bool prefersStatusBarHidden() const override { return true; }
    std::optional<bool> paymentNavigationControllerShouldHideTransactionSummary(
        KLVPaymentNavigationController&) override {
        return hidesSummary;
    }
    std::optional<std::string> paymentNavigationControllerStringForTransactionSummaryLabelRight(
        KLVPaymentNavigationController&) override {
        return rightText;
    }
    // Left unset, these two let the navigation controller fall back to its own defaults: a visible
    // summary and the total on the right.
    std::optional<bool> hidesSummary;
    std::optional<std::string> rightText;
};

class PaymentNavigationControllerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { platform::ui::test::pinTestFonts(); }

    void SetUp() override {
        platform::Device::current().setScreenSize(320, 568);
        // The tip of 2 is what gives the flap its text and, with a total of 10, makes the summary
        // read 12.
        request->setTipAmount(Decimal::fromInteger(2));
        manager->setCheckoutRequest(request);
        // A black background makes the light strip and the coloured flap easy to tell apart in the
        // pixel checks.
        first->view().setBackgroundColor(platform::ui::Color::black());
        nav = std::make_shared<KLVPaymentNavigationController>(first, *manager);
        nav->setCheckoutTexts(texts);
        // The two are linked both ways: the navigation controller passes directives and next steps
        // to the step controller, which in turn needs to know its navigation controller.
        nav->setCurrentDialogStepController(step);
        step->setNavController(nav);
    }
    void TearDown() override { platform::Device::current().setScreenSize(1024, 768); }

    void show() {
        host.setRootViewController(presenter);
        // Presented over another controller, not set as root, so that the dismissal tests have
        // something to dismiss it from.
        presenter->present(nav, false);
        host.runPending();
        // Forces the layout now, because the tests read frames and label texts straight after this
        // call.
        nav->view().layoutIfNeeded();
        host.runPending();
    }

    HeadlessHost host;
    // Amounts get a fixed prefix and keys come back unchanged, so expected texts do not depend on
    // a locale. The tip key is the exception: its %@ is replaced by the formatted tip, which gives
    // "Tip of EUR 2 added".
    KLVCheckoutTexts texts{[](const std::optional<Decimal>& value) {
                               return "EUR " + value.value_or(Decimal()).toString();
                           },
                           [](const std::string& key) {
                               return key == "kelvo_tipping_tip_added"
                                          ? std::string("Tip of %@ added")
                                          : key;
                           }};
    std::shared_ptr<ZUDPaymentManager> manager = ZUDPaymentManager::create({});
    std::shared_ptr<KLVCheckoutRequest> request = std::make_shared<KLVCheckoutRequest>();
    std::shared_ptr<BareScreen> first = std::make_shared<BareScreen>();
    std::shared_ptr<ViewController> presenter = std::make_shared<ViewController>();
    std::shared_ptr<test::RecordingStepController> step =
        std::make_shared<test::RecordingStepController>();
    std::shared_ptr<KLVPaymentNavigationController> nav;
};

TEST_F(PaymentNavigationControllerTest, StripAndFlapLieUnderTheBar) {
    show();
    auto* bar = nav->paymentNavigationBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->frame().height(), 44);
    // The strip's bounds are converted to the bar's coordinates so that its position can be
    // compared with the bar's height.
    auto strip = bar->transactionSummaryView().convert(bar->transactionSummaryView().bounds(), bar);
    EXPECT_EQ(strip.origin.y, 40);
    // The strip runs from 40 to 84 and so overlaps the 44-point bar by 4. The flap runs from 80 to
    // 106 and overlaps the strip by 4 in the same way.
    EXPECT_EQ(strip.origin.y + strip.height(), 84);
    auto flap = bar->notificationFlapView().frame();
    EXPECT_EQ(flap.origin.y, 80);
    EXPECT_EQ(flap.origin.y + flap.height(), 106);

    // The flap needs time to become fully opaque, otherwise its pixels would blend with the
    // background.
    host.advance(std::chrono::milliseconds(400));
    auto picture = platform::ui::Image::fromPNG(host.snapshotPNG());
    ASSERT_TRUE(picture);
    double scale = host.window().profile().scale;
    // Takes positions in points and multiplies by the screen scale, because the snapshot is
    // measured in pixels.
    auto at = [&](double x, double y) {
        return picture.value()->pixelAt(int(x * scale), int(y * scale));
    };
    EXPECT_GT(at(160, 60).r, 200) << "the strip is light";
    EXPECT_LT(at(5, 60).r, 30) << "the strip is inset from the sides";
    auto flapPixel = at(160, 100);
    auto tint = colorForStyle(23).value();
    EXPECT_NEAR(flapPixel.b, tint.b * 255, 3) << "the tint-coloured flap hangs from the strip";
    // Four points below the flap's end at 106, the black background must show again.
    EXPECT_LT(at(160, 110).r, 30);
}

TEST_F(PaymentNavigationControllerTest, LabelsDefaultToTheTotalAndTheTipHint) {
    request->setTotalAmount(Decimal::fromInteger(10));
    show();
    auto* bar = nav->paymentNavigationBar();
    EXPECT_EQ(bar->transactionSummaryLabelLeft().text(), "Total");
    // The total of 10 and the tip of 2 are added together for display.
    EXPECT_EQ(bar->transactionSummaryLabelRight().text(), "EUR 12");
    EXPECT_EQ(bar->notificationFlapView().text(), "Tip of EUR 2 added");
    host.advance(std::chrono::milliseconds(400));
    EXPECT_EQ(bar->notificationFlapView().alpha(), 1);

    first->rightText = "signed";
    // Changing the screen's answer does not refresh the label by itself. A new layout pass makes
    // the controller ask again.
    nav->view().setNeedsLayout();
    nav->view().layoutIfNeeded();
    EXPECT_EQ(bar->transactionSummaryLabelRight().text(), "signed");
}

TEST_F(PaymentNavigationControllerTest, AHidingScreenHidesTheSummaryWithThePushUntilThePop) {
    show();
    auto hiding = std::make_shared<BareScreen>();
    hiding->hidesSummary = true;
    nav->pushViewController(hiding, true);
    // The height is read only after the animated push has had time to finish, and likewise after
    // the pop.
    host.advance(std::chrono::milliseconds(300));
    EXPECT_EQ(nav->transactionSummaryViewHeightIncludingFlap(true), 0);
    nav->popViewController(true);
    host.advance(std::chrono::milliseconds(300));
    // With the flap the height is 66, from the strip's top at 40 to the flap's end at 106. Without
    // it the strip's 44 points remain.
    EXPECT_EQ(nav->transactionSummaryViewHeightIncludingFlap(true), 66);
    EXPECT_EQ(nav->transactionSummaryViewHeightIncludingFlap(false), 44);
}

TEST_F(PaymentNavigationControllerTest, ServerScreenInsetsFollowTheDevice) {
    auto plain = std::make_shared<ViewController>();
    // Replaces the controller from SetUp before show, so the one presented has neither the texts
    // nor the step controller set.
    nav = std::make_shared<KLVPaymentNavigationController>(plain, *manager);
    show();
    ASSERT_EQ(nav->navigationBar().frame().height(), 64);
    // On the phone, 108 is the 64-point bar plus the 44-point strip, without the flap.
    EXPECT_EQ(nav->subViewControllerContentInsets().top, 108);
    // Only the device size changes and no layout follows, so the inset must be worked out anew on
    // each call.
    platform::Device::current().setScreenSize(768, 1024);
    EXPECT_EQ(nav->subViewControllerContentInsets().top, 88);
}

TEST_F(PaymentNavigationControllerTest, CompletionRunsOnceLaterWithTheTransactionReadFirst) {
    show();
    auto transaction = std::make_shared<KLVJSCheckoutTransaction>();
    manager->updateForCheckoutTransaction(transaction);
    request->setCheckoutRequestError(platform::Error{"KelvoSDKError", 7, "ended"});
    int runs = 0;
    std::shared_ptr<KLVJSCheckoutTransaction> seen;
    std::optional<platform::Error> seenError;
    std::vector<std::string> eventsAtRun;
    nav->setCompletionBlock([&](auto t, const auto& e) {
        ++runs;
        seen = t;
        seenError = e;
        // Copies the events seen so far, which later shows at what point of the dismissal the
        // completion ran.
        eventsAtRun = step->events;
    });
    struct ChangingDelegate : KLVPaymentNavigationControllerDelegate {
        void paymentNavigationControllerDidDismiss(KLVPaymentNavigationController& nav,
                                                   bool) override {
            // Swaps the transaction in the middle of the dismissal. The completion must still
            // receive the earlier one, so it has to be read before the delegate is told.
            nav.paymentManager().updateForCheckoutTransaction(
                std::make_shared<KLVJSCheckoutTransaction>());
        }
    };
    auto delegate = std::make_shared<ChangingDelegate>();
    nav->setPaymentDelegate(delegate);
    nav->dismissCheckoutFlow();
    EXPECT_EQ(step->directiveActions, std::vector<std::string>{"dismiss"});
    // The directive is recorded at once, but the dismissal and the completion need the host's
    // clock to move on.
    host.advance(std::chrono::seconds(1));
    EXPECT_EQ(step->events, (std::vector<std::string>{"will-handle", "dismissed", "did-handle"}));
    // The copy already holds all three events, so the completion ran after "did-handle".
    EXPECT_EQ(eventsAtRun, step->events) << "never inside the dismissal";
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(seen, transaction);
    ASSERT_TRUE(seenError);
    EXPECT_EQ(seenError->code, 7);

    // A second dismissal must not run the same completion again, so the count stays at 1.
    nav->dismissCheckoutFlow();
    host.advance(std::chrono::seconds(1));
    EXPECT_EQ(runs, 1);
}

TEST_F(PaymentNavigationControllerTest, EndingTheCheckoutTellsTheAnalyticsWhetherItWasForced) {
    show();
    test::RecordingAnalytics analytics;
    nav->dismissCheckoutFlow();
    // No host time passes between the two calls, and each still reports its own reason: the plain
    // one as cancelled by the user, the forced one as a skippable screen.
    nav->dismissCheckoutFlowForced(true);
    EXPECT_EQ(analytics.lines, (std::vector<std::string>{"checkout 2 user_canceled",
                                                         "checkout 2 screen_skippable"}));
}

TEST_F(PaymentNavigationControllerTest, NextScreensStartAStepOrEndASkippableCheckout) {
    show();
    // An empty list does nothing at all: it starts no step and does not end the checkout.
    nav->presentNextScreens({});
    EXPECT_TRUE(step->nextSteps.empty());
    EXPECT_TRUE(step->directiveActions.empty());

    auto screen = std::make_shared<KLVJSSignupScreen>();
    nav->presentNextScreens({screen});
    ASSERT_EQ(step->nextSteps.size(), 1u);
    EXPECT_EQ(step->nextSteps[0]->screens().size(), 1u);

    auto transaction = std::make_shared<KLVJSCheckoutTransaction>();
    transaction->setSuccess(true);
    manager->updateForCheckoutTransaction(transaction);
    // Skipping is set up from three sides: a successful transaction, a request that allows
    // skipping on success and a screen marked skippable. The same screen that started a step above
    // now ends the checkout.
    request->setSkipScreenOptions(KLVSkipScreenOptionSuccess);
    screen->setSkippableInternalNumber(Json(1));
    nav->presentNextScreens({screen});
    // Still the one step from before, so the skipped screen was not queued as well.
    EXPECT_EQ(step->nextSteps.size(), 1u);
    EXPECT_EQ(step->directiveActions, std::vector<std::string>{"dismiss"});
}

TEST_F(PaymentNavigationControllerTest, RotationFollowsTheDevice) {
    // Read as bit masks, 2 is bit 1 alone and 30 is bits 1 to 4 (2 + 4 + 8 + 16). That agrees with
    // orientation 3 being refused on the phone and accepted on the pad.
    EXPECT_EQ(nav->supportedInterfaceOrientations(), 2u);
    EXPECT_EQ(first->supportedInterfaceOrientations(), 2u);
    EXPECT_FALSE(first->shouldAutorotateToInterfaceOrientation(3));
    // The controllers already exist when the size changes, so they must ask the device on each
    // call and not remember an answer.
    platform::Device::current().setScreenSize(768, 1024);
    EXPECT_EQ(nav->supportedInterfaceOrientations(), 30u);
    EXPECT_EQ(first->supportedInterfaceOrientations(), 30u);
    EXPECT_TRUE(first->shouldAutorotateToInterfaceOrientation(3));
}

} // namespace
} // namespace payment
