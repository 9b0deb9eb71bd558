/*
 * Checks the life cycle of view controllers as they become the root, are pushed and popped, or are
 * presented and dismissed. Journaling screens append their calls to one shared vector, and the
 * tests compare its contents before and after moving the host's clock. An animated change makes
 * its "will" calls at once and its "did" calls when the transition ends, so most tests advance
 * 0.35 s between the two. Work put on the main queue runs through runPending() instead.
 */
#include "platform/ui/AlertController.h"
#include "platform/ui/HeadlessHost.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/RunLoop.h"
#include "platform/ui/test/Driver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform::ui {
namespace {

using test::By;
using test::Driver;

// Writes its life cycle into a shared journal.
class Journaling : public ViewController {
public:
    // The journal is kept by reference and must outlive the controller. The name doubles as the
    // title, which lets tests recognise a screen in the navigation bar.
    Journaling(std::string name, std::vector<std::string>& journal)
        : name_(std::move(name)), journal_(journal) {
        setTitle(name_);
    }
    void viewDidLoad() override { note("load"); }
    void viewWillAppear(bool) override { note("willAppear"); }
    void viewDidAppear(bool) override { note("didAppear"); }
    void viewWillDisappear(bool) override { note("willDisappear"); }
    void viewDidDisappear(bool) override { note("didDisappear"); }

private:
    void note(const std::string& what) { journal_.push_back(name_ + "." + what); }
    std::string name_;
    std::vector<std::string>& journal_;
};

struct ControllerFixture : ::testing::Test {
    // Declared before the host so that it is destroyed after it: controllers the host still holds
    // can write to the journal until the end.
    std::vector<std::string> journal;
    HeadlessHost host;
    Driver driver{host};

    std::shared_ptr<Journaling> screen(const std::string& name) {
        return std::make_shared<Journaling>(name, journal);
    }
    // Returns the entries so far and leaves the journal empty, so each comparison covers only what
    // happened since the last one.
    std::vector<std::string> take() { return std::exchange(journal, {}); }
};

TEST(ViewControllerAlone, LoadsItsViewLazilyOnce) {
    std::vector<std::string> journal;
    auto vc = std::make_shared<Journaling>("a", journal);
    EXPECT_FALSE(vc->isViewLoaded());
    // The first call to view() creates the view and runs viewDidLoad; the second returns the same
    // view without another "load" entry.
    View& v = vc->view();
    EXPECT_EQ(&vc->view(), &v);
    EXPECT_EQ(journal, (std::vector<std::string>{"a.load"}));
    // Events the view does not handle go on to its controller.
    EXPECT_EQ(v.nextResponder(), vc.get());
}

TEST_F(ControllerFixture, RootAppearsWhenPutInTheWindow) {
    host.setRootViewController(screen("root"));
    EXPECT_EQ(take(), (std::vector<std::string>{"root.load", "root.willAppear", "root.didAppear"}));
}

TEST_F(ControllerFixture, PushAndPopCallTheLifeCycleAroundTheSlide) {
    auto root = screen("root");
    auto nav = std::make_shared<NavigationController>(root);
    host.setRootViewController(nav);
    // Drops the root's own load and appearance entries, so the next comparison starts at the push.
    take();
    auto second = screen("second");
    nav->pushViewController(second, true);
    // The new screen's view is loaded before the old one is told that it will disappear.
    EXPECT_EQ(take(),
              (std::vector<std::string>{"second.load", "root.willDisappear", "second.willAppear"}));
    host.advance(seconds(0.35));
    EXPECT_EQ(take(), (std::vector<std::string>{"root.didDisappear", "second.didAppear"}));
    EXPECT_EQ(second->navigationController(), nav.get());
    EXPECT_EQ(nav->navigationBar().titleLabel().text(), "second");
    ASSERT_NE(nav->navigationBar().backButton(), nullptr);

    // The back button pops just as a direct call would, with the same split of "will" and "did"
    // calls around the slide.
    ASSERT_TRUE(driver.tap(*nav->navigationBar().backButton()));
    host.advance(seconds(0.35));
    EXPECT_EQ(take(), (std::vector<std::string>{"second.willDisappear", "root.willAppear",
                                                "second.didDisappear", "root.didAppear"}));
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    // The popped screen is still held by the test, so its cleared parent can be checked.
    EXPECT_EQ(second->parentViewController(), nullptr);
    EXPECT_EQ(nav->navigationBar().backButton(), nullptr);
}

TEST_F(ControllerFixture, CallDuringTransitionFinishesItFirst) {
    auto nav = std::make_shared<NavigationController>(screen("root"));
    host.setRootViewController(nav);
    auto second = screen("second");
    nav->pushViewController(second, true);
    take();
    // The push is still sliding here. The pop first completes it, so the push's two "did" entries
    // come ahead of anything the pop itself writes.
    nav->popViewController(true);
    auto order = take();
    ASSERT_GE(order.size(), 2u);
    EXPECT_EQ(order[0], "root.didDisappear");
    EXPECT_EQ(order[1], "second.didAppear");
    host.advance(seconds(0.35));
    EXPECT_EQ(nav->topViewController()->title(), "root");
}

TEST_F(ControllerFixture, HiddenBarGivesTheWholeWindowToTheTopScreen) {
    host.window().setProfile(DeviceProfile::window({1024, 700}));
    auto root = screen("root");
    auto nav = std::make_shared<NavigationController>(root);
    nav->setNavigationBarHidden(true, false);
    host.setRootViewController(nav);
    host.window().layoutTree();
    EXPECT_EQ(root->view().frame(), Rect(0, 0, 1024, 700));
    nav->setNavigationBarHidden(false, false);
    host.window().layoutTree();
    // The bar takes the top 44 points, which leaves 700 - 44 = 656 for the screen.
    EXPECT_EQ(root->view().frame(), Rect(0, 44, 1024, 656));
    EXPECT_EQ(host.window().profile().idiom, Idiom::Pad);
}

TEST_F(ControllerFixture, PopAtRootDoesNothing) {
    auto nav = std::make_shared<NavigationController>(screen("root"));
    host.setRootViewController(nav);
    // The root is never popped; the null result tells the caller that nothing left the stack.
    EXPECT_EQ(nav->popViewController(true), nullptr);
    EXPECT_EQ(nav->viewControllers().size(), 1u);
}

TEST_F(ControllerFixture, SetViewControllersAndPopToRoot) {
    auto nav = std::make_shared<NavigationController>(screen("root"));
    host.setRootViewController(nav);
    auto a = screen("a");
    auto b = screen("b");
    // The root already on the stack is passed in again, so it stays at the bottom while two
    // screens are added in one step.
    nav->setViewControllers({nav->viewControllers()[0], a, b}, false);
    EXPECT_EQ(nav->topViewController(), b);
    EXPECT_EQ(nav->navigationBar().titleLabel().text(), "b");
    // Returns the screens it removed, here a and b.
    auto popped = nav->popToRootViewController(false);
    EXPECT_EQ(popped.size(), 2u);
    EXPECT_EQ(nav->topViewController()->title(), "root");
}

TEST_F(ControllerFixture, BarButtonItemsAndHiddenBackButton) {
    auto nav = std::make_shared<NavigationController>(screen("root"));
    host.setRootViewController(nav);
    auto second = screen("second");
    nav->pushViewController(second, false);
    int refreshed = 0;
    // The screen is already on top, so the bar has to follow changes made to its item while it is
    // shown.
    second->navigationItem().setRightBarButtonItem(
        std::make_shared<BarButtonItem>(SystemItem::Refresh, [&](BarButtonItem&) { ++refreshed; }));
    Button* right = nav->navigationBar().rightButton();
    ASSERT_NE(right, nullptr);
    ASSERT_TRUE(driver.tap(*right));
    EXPECT_EQ(refreshed, 1);

    second->navigationItem().rightBarButtonItem()->setEnabled(false);
    // Fetched again after the change, so the test does not rely on the bar keeping the same button
    // object.
    right = nav->navigationBar().rightButton();
    EXPECT_FALSE(right->isEnabled());
    // The tap itself is delivered, but a disabled button does not run its action, so the count
    // stays at 1.
    ASSERT_TRUE(driver.tap(*right));
    EXPECT_EQ(refreshed, 1);

    second->navigationItem().setHidesBackButton(true);
    EXPECT_EQ(nav->navigationBar().backButton(), nullptr);
    second->navigationItem().setHidesBackButton(false);
    EXPECT_NE(nav->navigationBar().backButton(), nullptr);
}

TEST_F(ControllerFixture, PresentAndDismissRunCompletionsAfterTheTransition) {
    auto root = screen("root");
    host.setRootViewController(root);
    take();
    auto modal = screen("modal");
    bool presented = false;
    root->present(modal, true, [&] { presented = true; });
    EXPECT_FALSE(presented);
    // Both ends of the presentation are linked at once, before the transition has ended.
    EXPECT_EQ(root->presentedViewController(), modal);
    EXPECT_EQ(modal->presentingViewController(), root.get());
    host.advance(seconds(0.35));
    EXPECT_TRUE(presented);
    EXPECT_EQ(take(),
              (std::vector<std::string>{"modal.load", "root.willDisappear", "modal.willAppear",
                                        "root.didDisappear", "modal.didAppear"}));
    bool dismissed = false;
    // Called on the presented screen itself, dismiss ends the presentation its presenter started.
    modal->dismiss(true, [&] { dismissed = true; });
    host.advance(seconds(0.35));
    EXPECT_TRUE(dismissed);
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(modal->view().superview(), nullptr);
    EXPECT_EQ(take(), (std::vector<std::string>{"modal.willDisappear", "root.willAppear",
                                                "modal.didDisappear", "root.didAppear"}));
}

TEST_F(ControllerFixture, DismissWithNothingPresentedStillCompletesOnTheMainQueue) {
    auto nav = std::make_shared<NavigationController>(screen("root"));
    host.setRootViewController(nav);
    auto pushed = screen("pushed");
    nav->pushViewController(pushed, false);
    bool done = false;
    pushed->dismiss(true, [&] { done = true; });
    // Even with nothing to dismiss, the completion is not run inside the call but waits for the
    // main queue. The pushed screen stays where it is.
    EXPECT_FALSE(done);
    host.runPending();
    EXPECT_TRUE(done);
    EXPECT_EQ(nav->topViewController(), pushed);
}

TEST_F(ControllerFixture, PresentingFromAPushedScreenCoversTheNavigation) {
    auto nav = std::make_shared<NavigationController>(screen("root"));
    host.setRootViewController(nav);
    auto pushed = screen("pushed");
    nav->pushViewController(pushed, false);
    auto modal = screen("modal");
    pushed->present(modal, false);
    host.runPending();
    // The pushed screen asked for the presentation, but the navigation controller around it
    // becomes the presenter, so the modal view covers the bar as well.
    EXPECT_EQ(nav->presentedViewController(), modal);
    EXPECT_EQ(modal->presentingViewController(), nav.get());
    // The same point is tested before and after the dismissal: the modal view takes the touch
    // first, then the pushed screen's view gets it back.
    EXPECT_EQ(host.window().hitTest({100, 300}), &modal->view());
    modal->dismiss(false);
    host.runPending();
    EXPECT_EQ(host.window().hitTest({100, 300}), &pushed->view());
}

// A screen that finds in viewDidLoad that it cannot work and says so.
class FailingScreen : public ViewController {
public:
    void viewDidLoad() override {
        auto alert = AlertController::alertControllerWithTitle("Scanning not supported", "");
        alert->addAction(AlertAction::actionWithTitle("OK", AlertActionStyle::Default));
        // This runs while the screen's own presentation is still being set up, so the alert cannot
        // be shown yet.
        present(alert, true);
    }
};

TEST_F(ControllerFixture, PresentFromViewDidLoadOfAPresentedScreenWaitsUntilItIsShown) {
    auto root = screen("root");
    host.setRootViewController(root);
    auto failing = std::make_shared<FailingScreen>();
    root->present(failing, true);
    EXPECT_EQ(driver.visibleAlert(), nullptr);
    // Long enough for two transitions of 0.35 s: the screen's own, then the alert's.
    host.advance(seconds(0.7));
    ASSERT_NE(driver.visibleAlert(), nullptr);
    EXPECT_EQ(driver.visibleAlert()->title(), "Scanning not supported");
    ASSERT_TRUE(driver.pressAlertButton("OK"));
    host.advance(seconds(0.35));
    EXPECT_EQ(driver.visibleAlert(), nullptr);
    // Pressing OK dismisses the alert alone; the screen that raised it stays presented.
    EXPECT_EQ(root->presentedViewController(), failing);
}

TEST_F(ControllerFixture, ResizedWindowResizesRootAndPresentedViews) {
    auto root = screen("root");
    host.setRootViewController(root);
    auto modal = screen("modal");
    root->present(modal, false);
    host.runPending();
    // The size changes while the root is covered by the modal screen. After the dismissal the root
    // must be visible again and have the new size, not the one it had when it was covered.
    host.window().setProfile(DeviceProfile::tablet());
    host.window().layoutTree();
    EXPECT_EQ(modal->view().frame(), Rect(0, 0, 768, 1024));
    root->dismiss(false);
    host.window().layoutTree();
    EXPECT_EQ(root->view().frame(), Rect(0, 0, 768, 1024));
    EXPECT_FALSE(root->view().isHidden());
}

TEST_F(ControllerFixture, RunLoopRunsTheClockForAMomentInsideATask) {
    auto root = screen("root");
    host.setRootViewController(root);
    bool fired = false;
    // Due at 0.05 s, inside the 0.1 s that the task below waits.
    mainQueue().after(seconds(0.05), [&] { fired = true; });
    bool firedInside = false;
    mainQueue().async([&] {
        RunLoop::runFor(seconds(0.1));
        // Copied before the task returns, so it is true only if the timer fired during runFor and
        // not afterwards.
        firedInside = fired;
    });
    // The test never advances the clock itself; the time passes inside runFor.
    host.runPending();
    EXPECT_TRUE(firedInside);
}

} // namespace
} // namespace platform::ui
