// Gesture recognisers run by a headless window on virtual time: taps and double taps, a long
// press that waits for a tap to fail, a pan that takes the touch from a button, the delegate's
// touch filter; the page control's taps; child controller hooks.
#include "platform/ui/Button.h"
#include "platform/ui/HeadlessHost.h"
#include "platform/ui/LongPressGesture.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/PanGesture.h"
#include "platform/ui/TapGesture.h"
#include "platform/ui/ViewController.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform::ui {
namespace {

// Puts the recognisers under test on a pad that fills the window, so a touch at any point inside
// it can reach them. Each recogniser made by attach() writes its name and state to one shared log,
// which lets a test compare the order of reports across several recognisers.
struct Gestures : ::testing::Test {
    HeadlessHost host{DeviceProfile::window({400, 400})};
    std::shared_ptr<View> pad = make<View>(Rect{0, 0, 400, 400});
    std::vector<std::string> fired;

    void SetUp() override {
        pad->setBackgroundColor(Color::lightGray());
        host.window().addSubview(pad);
    }
    template <typename G> std::shared_ptr<G> attach(const std::string& name) {
        auto g = std::make_shared<G>([this, name](GestureRecognizer& r) {
            // Indexed by the numeric value of the state, so the words must stay in the order of
            // the enumerators.
            const char* states[] = {"possible", "began", "changed", "ended", "cancelled", "failed"};
            fired.push_back(name + " " + states[static_cast<int>(r.state())]);
        });
        pad->addGestureRecognizer(g);
        return g;
    }
    void press(Point p) { host.window().sendTouch(TouchPhase::Began, p); }
    void lift(Point p) { host.window().sendTouch(TouchPhase::Ended, p); }
    void tap(Point p) {
        press(p);
        lift(p);
    }
};

TEST_F(Gestures, ASingleTapWaitsForTheDoubleTapToFail) {
    auto single = attach<TapGesture>("single");
    auto twice = attach<TapGesture>("double");
    twice->setNumberOfTapsRequired(2);
    single->requireToFail(twice);

    tap({100, 100});
    // The single tap is held back while a second tap could still follow. Virtual time moves only
    // when the test advances it, so nothing fires until the 0.4 s below let the double tap fail.
    EXPECT_TRUE(fired.empty());
    host.advance(seconds(0.4));
    EXPECT_EQ(fired, (std::vector<std::string>{"single ended"}));

    fired.clear();
    tap({100, 100});
    host.advance(seconds(0.1));
    // A second tap 0.1 s later and a point or two away still belongs to the double tap. Its
    // success means the single tap never gets the failure it waits for.
    tap({102, 101});
    host.advance(seconds(0.4));
    EXPECT_EQ(fired, (std::vector<std::string>{"double ended"}));

    fired.clear();
    press({100, 100});
    host.window().sendTouch(TouchPhase::Moved, {130, 100});
    lift({130, 100});
    host.advance(seconds(0.4));
    EXPECT_TRUE(fired.empty()) << "a finger that wandered made no tap";
}

TEST_F(Gestures, ALongPressThatWaitsForATapToFail) {
    auto taps = attach<TapGesture>("tap");
    auto hold = attach<LongPressGesture>("hold");
    hold->requireToFail(taps);

    // The tap succeeds, so the hold that depends on its failure stays silent even a second later.
    tap({50, 50});
    host.advance(seconds(1));
    EXPECT_EQ(fired, (std::vector<std::string>{"tap ended"}));

    fired.clear();
    press({50, 50});
    host.advance(seconds(0.45));
    EXPECT_TRUE(fired.empty()) << "the tap failed at 0.35 s, the press is not long yet";
    // Brings the press to 0.55 s. The hold begins inside this step, with no new touch event, so
    // the small move that follows is reported as a change and the lift as the end.
    host.advance(seconds(0.1));
    host.window().sendTouch(TouchPhase::Moved, {52, 50});
    lift({52, 50});
    EXPECT_EQ(fired, (std::vector<std::string>{"hold began", "hold changed", "hold ended"}));
}

TEST_F(Gestures, APanTakesTheTouchFromTheButtonUnderIt) {
    auto pan = attach<PanGesture>("pan");
    auto button = make<Button>(ButtonType::System);
    button->setFrame({100, 100, 100, 40});
    int pressed = 0;
    button->addAction(ControlEvent::TouchUpInside, [&](Control&) { ++pressed; });
    pad->addSubview(button);

    press({150, 120});
    EXPECT_TRUE(button->isHighlighted());
    // Five points from the press are too few to start the pan; the next move, 20 points from it,
    // is enough.
    host.window().sendTouch(TouchPhase::Moved, {155, 120});
    EXPECT_TRUE(button->isHighlighted());
    host.window().sendTouch(TouchPhase::Moved, {170, 120});
    EXPECT_FALSE(button->isHighlighted()) << "cancelled once the pan began";
    host.advance(seconds(0.1));
    host.window().sendTouch(TouchPhase::Moved, {190, 120});
    // Translation is counted from the press at x 150, not from x 170 where the pan began: 190 -
    // 150 = 40. The earlier moves took no virtual time, so the whole distance falls into the 0.1 s
    // advanced above.
    EXPECT_EQ(pan->translationIn(pad.get()), (Point{40, 0}));
    EXPECT_EQ(pan->velocityIn(nullptr), (Point{400, 0})) << "40 points in 0.1 s";
    lift({190, 120});
    EXPECT_EQ(pressed, 0);
    EXPECT_EQ(fired, (std::vector<std::string>{"pan began", "pan changed", "pan ended"}));

    // The delegate can keep touches from it; then the button gets its press.
    struct Refuse : GestureRecognizerDelegate {
        bool shouldReceiveTouch(GestureRecognizer&, const Touch&) override { return false; }
    } refuse;
    // The delegate is handed over by address and is a local of this test, so it is taken back
    // before the test ends.
    pan->setDelegate(&refuse);
    fired.clear();
    press({150, 120});
    host.window().sendTouch(TouchPhase::Moved, {170, 120});
    lift({150, 120});
    EXPECT_TRUE(fired.empty());
    EXPECT_EQ(pressed, 1);
    pan->setDelegate(nullptr);
}

TEST_F(Gestures, ThePageControlStepsTowardsTheSideTapped) {
    auto pc = make<PageControl>(Rect{0, 300, 400, 37});
    pc->setNumberOfPages(3);
    std::vector<int> pages;
    pc->addAction(ControlEvent::ValueChanged,
                  [&](Control&) { pages.push_back(pc->currentPage()); });
    pad->addSubview(pc);
    // The control is 400 points wide, so x 300 lies in its right half and x 50 in its left. From
    // page 0 the taps lead to 1 and 2, the third finds no further page and reports nothing, and
    // the last goes back to 1.
    for (Point p : {Point{300, 310}, Point{300, 310}, Point{300, 310}, Point{50, 310}}) {
        tap(p);
    }
    EXPECT_EQ(pages, (std::vector<int>{1, 2, 1}));

    pc->setNumberOfPages(1);
    pc->setHidesForSinglePage(true);
    EXPECT_FALSE(pc->showsDots());
    EXPECT_EQ(host.window().hitTest({200, 310}), pad.get()) << "hidden dots take no touches";
}

TEST(ChildControllers, AreToldWhenTheyJoinAndLeaveAParent) {
    struct Child : ViewController {
        std::vector<std::string> moves;
        void willMoveToParentViewController(ViewController* p) override {
            moves.push_back(p ? "willMove parent" : "willMove none");
        }
        void didMoveToParentViewController(ViewController* p) override {
            moves.push_back(p ? "didMove parent" : "didMove none");
        }
    };
    auto parent = std::make_shared<ViewController>();
    auto child = std::make_shared<Child>();
    parent->addChildViewController(child);
    EXPECT_EQ(child->parentViewController(), parent.get());
    child->removeFromParentViewController();
    // Joining by itself sends only the "will" call and leaving only the "did" call. The matching
    // didMove with the parent and willMove with none are not sent by these two methods, so code
    // that relies on them has to make those calls itself.
    EXPECT_EQ(child->moves, (std::vector<std::string>{"willMove parent", "didMove none"}));
    EXPECT_TRUE(parent->childViewControllers().empty());
}

} // namespace
} // namespace platform::ui
