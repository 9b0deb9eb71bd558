/*
 * Presents popovers in a 1024 x 768 window and checks where the box and its arrow land, and how a
 * popover closes. A touch outside starts an animated dismissal and tells the delegate, while a
 * dismissal by the program stays silent. The content controller logs its appearance calls, so the
 * tests can see that they follow the animation.
 */
#include "platform/ui/HeadlessHost.h"
#include "platform/ui/PopoverController.h"

#include <gtest/gtest.h>

namespace platform::ui {
namespace {

// Counts how often the delegate hears of a closing.
class Closings : public PopoverControllerDelegate {
public:
    int count = 0;
    void popoverControllerDidDismissPopover(PopoverController&) override { ++count; }
};

// Logs the appearance calls in the order they arrive.
class Content : public ViewController {
public:
    std::vector<std::string> calls;
    void viewWillAppear(bool) override { calls.emplace_back("willAppear"); }
    void viewDidAppear(bool) override { calls.emplace_back("didAppear"); }
    void viewWillDisappear(bool) override { calls.emplace_back("willDisappear"); }
    void viewDidDisappear(bool) override { calls.emplace_back("didDisappear"); }
};

struct PopoverFixture : ::testing::Test {
    HeadlessHost host{DeviceProfile::window({1024, 768})};
    std::shared_ptr<ViewController> root = std::make_shared<ViewController>();
    std::shared_ptr<Content> content = std::make_shared<Content>();
    std::shared_ptr<PopoverController> popover = std::make_shared<PopoverController>(content);

    // The root is installed first because popovers are anchored to its view and need that view in
    // a window.
    PopoverFixture() { host.setRootViewController(root); }
};

// The box (content 320 x 400 and its 6-point border) goes on the first allowed side with room,
// else on the roomiest, shrunk to fit; it keeps 10 points from the window's edges and the arrow
// points at the anchor's middle as far as the rounded corners allow.
TEST_F(PopoverFixture, PlacesTheBoxWhereItFitsAndPointsAtTheAnchor) {
    struct Case {
        const char* what;
        Rect anchor;
        unsigned arrows;
        PopoverArrowDirection direction;
        Rect frame;
        double arrowPosition;
    };
    // The box is 332 x 412 and the arrow adds 13 on its side. First case: the anchor's middle 512
    // - 166 = 346. Near the bottom: 700 - 425 = 275. On the right: 1024 - 10 - 332 = 682, and the
    // arrow, wanted at 1010 - 682 = 328, is held at 309 by the corner. Beside the anchor: the top
    // is held at 10, so the arrow sits at 125 - 10 = 115. Shrunk: 768 - 10 - 688 leaves 70.
    const Case cases[] = {
        {"below a row",
         {0, 0, 1024, 44},
         PopoverArrowAny,
         PopoverArrowUp,
         {346, 44, 332, 425},
         166},
        {"above an anchor near the bottom",
         {100, 700, 200, 44},
         PopoverArrowAny,
         PopoverArrowDown,
         {34, 275, 332, 425},
         166},
        {"kept inside on the right",
         {1000, 100, 20, 20},
         PopoverArrowAny,
         PopoverArrowUp,
         {682, 120, 332, 425},
         309},
        {"on the right of the anchor, kept below the top",
         {100, 100, 50, 50},
         PopoverArrowLeft,
         PopoverArrowLeft,
         {150, 10, 345, 412},
         115},
        {"shrunk when no allowed side has room",
         {0, 644, 1024, 44},
         PopoverArrowUp,
         PopoverArrowUp,
         {346, 688, 332, 70},
         166},
    };
    for (const Case& c : cases) {
        auto p = std::make_shared<PopoverController>(std::make_shared<ViewController>());
        p->presentFromRect(c.anchor, root->view(), c.arrows, false);
        EXPECT_EQ(p->popoverArrowDirection(), c.direction) << c.what;
        EXPECT_EQ(p->popoverView().frame(), c.frame) << c.what;
        EXPECT_EQ(p->popoverView().arrowPosition(), c.arrowPosition) << c.what;
        // Each case shares the root view, so its popover is gone before the next one is shown.
        p->dismissPopover(false);
    }
}

TEST_F(PopoverFixture, ATouchOutsideClosesItAndTellsTheDelegateOnce) {
    auto closings = std::make_shared<Closings>();
    popover->setDelegate(closings);
    popover->presentFromRect({0, 0, 1024, 44}, root->view(), PopoverArrowAny, true);
    // The presentation is animated; 0.3 s of virtual time is enough for didAppear to arrive.
    host.advance(seconds(0.3));
    EXPECT_EQ(content->calls, (std::vector<std::string>{"willAppear", "didAppear"}));

    // Inside the box nothing closes.
    Point inside = popover->popoverView().frame().center();
    host.window().sendTouch(TouchPhase::Began, inside);
    host.window().sendTouch(TouchPhase::Ended, inside);
    EXPECT_TRUE(popover->isPopoverVisible());

    // The box spans x 346 to 678 and y 44 to 469, so this point is well outside it.
    host.window().sendTouch(TouchPhase::Began, {20, 700});
    host.window().sendTouch(TouchPhase::Ended, {20, 700});
    // The popover counts as closed at once, but its views leave the window only when the closing
    // animation is over, hence the wait below.
    EXPECT_FALSE(popover->isPopoverVisible());
    EXPECT_EQ(closings->count, 1);
    host.advance(seconds(0.3));
    EXPECT_FALSE(popover->popoverView().window());
    EXPECT_FALSE(content->view().window());
    EXPECT_EQ(content->calls.back(), "didDisappear");

    // Closed by the program: the delegate is not told.
    popover->presentFromRect({0, 0, 1024, 44}, root->view(), PopoverArrowAny, false);
    // Without animation the view is out of the window as soon as the call returns, so no time has
    // to pass.
    popover->dismissPopover(false);
    EXPECT_EQ(closings->count, 1);
    EXPECT_FALSE(popover->popoverView().window());
}

} // namespace
} // namespace platform::ui
