// Scroll views headless on virtual time: a finger's drag, the glide after a release, paging,
// bounce, animated offsets and wheel turns, with the delegate's events in order.
#include "platform/ui/ScrollView.h"
#include "platform/ui/HeadlessHost.h"
#include "platform/ui/ScrollArea.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace platform::ui {
namespace {

// Writes each delegate call down as a word, so a test can compare the whole sequence and notice a
// missing, doubled or misplaced event.
class Journal : public ScrollViewDelegate {
public:
    std::vector<std::string> events;
    // When set, this overwrites the glide's proposed end point through the reference the scroll
    // view passes in; when empty, the proposal stands.
    std::optional<Point> moveTargetTo;
    // Release speed in points per second, in the direction of the offset: a finger going left
    // gives a positive x.
    Point velocity;

    void scrollViewWillBeginDragging(ScrollView&) override {
        events.push_back("willBeginDragging");
    }
    void scrollViewWillEndDragging(ScrollView&, Point v, Point& target) override {
        velocity = v;
        events.push_back("willEndDragging");
        if (moveTargetTo) {
            target = *moveTargetTo;
        }
    }
    void scrollViewDidEndDragging(ScrollView&, bool willDecelerate) override {
        events.push_back(willDecelerate ? "didEndDragging decelerating" : "didEndDragging");
    }
    void scrollViewWillBeginDecelerating(ScrollView&) override {
        events.push_back("willBeginDecelerating");
    }
    void scrollViewDidEndDecelerating(ScrollView&) override {
        events.push_back("didEndDecelerating");
    }
    void scrollViewDidEndScrollingAnimation(ScrollView&) override {
        events.push_back("didEndScrollingAnimation");
    }
};

// A 300 x 200 view over 1200 x 200 content scrolls sideways only, from 0 to 1200 - 300 = 900, with
// pages at 0, 300, 600 and 900.
struct Scrolling : ::testing::Test {
    HeadlessHost host{DeviceProfile::window({400, 400})};
    std::shared_ptr<ScrollView> sv = make<ScrollView>(Rect{0, 0, 300, 200});
    Journal journal;

    void SetUp() override {
        sv->setContentSize({1200, 200});
        sv->setBackgroundColor(Color::lightGray());
        // The view is handed the address of a fixture member, so the journal is there for the
        // whole test body.
        sv->setDelegate(&journal);
        host.window().addSubview(sv);
    }
    // A finger moving `dx` points a frame (1/60 s) for `frames` frames, then lifting.
    void swipe(Point from, double dx, int frames) {
        Window& w = host.window();
        ASSERT_TRUE(w.sendTouch(TouchPhase::Began, from));
        Point p = from;
        for (int i = 0; i < frames; ++i) {
            // The clock moves before each touch, which makes the finger's speed dx x 60 points per
            // second.
            host.advance(seconds(1.0 / 60));
            p.x += dx;
            w.sendTouch(TouchPhase::Moved, p);
        }
        // The lift comes at the time and place of the last move, so no pause lowers the release
        // speed.
        w.sendTouch(TouchPhase::Ended, p);
    }
};

// Twelve moves of 10 points make 120, less the 10 that start the drag: 110 at 10 x 60 = 600 points
// per second. The glide adds 600 x 0.33 = 198 and ends at 308. After 0.25 s, for example, about 53
// percent of it is done, near offset 215.
TEST_F(Scrolling, AReleaseGlidesByVelocityTimesTauWithAnExponentialEase) {
    swipe({250, 100}, -10, 12);
    double released = sv->contentOffset().x;
    EXPECT_DOUBLE_EQ(released, 110) << "the first 10 points only start the drag";
    EXPECT_NEAR(journal.velocity.x, 600, 1e-3);
    EXPECT_TRUE(sv->isDecelerating());
    double elapsed = 0;
    for (double t : {0.25, 0.5, 1.0}) {
        // The listed times count from the release, while advance takes a step, hence the
        // difference.
        host.advance(seconds(t - elapsed));
        elapsed = t;
        double expected = released + 600 * 0.33 * (1 - std::exp(-t / 0.33));
        EXPECT_NEAR(sv->contentOffset().x, expected, 0.05) << "at " << t << " s";
    }
    host.advance(seconds(2));
    // At 3 s the curve alone would still be about 0.02 short, so this tolerance requires the view
    // to land on its target.
    EXPECT_NEAR(sv->contentOffset().x, released + 600 * 0.33, 1e-3);
    EXPECT_FALSE(sv->isDecelerating());
    EXPECT_EQ(journal.events,
              (std::vector<std::string>{"willBeginDragging", "willEndDragging",
                                        "didEndDragging decelerating", "willBeginDecelerating",
                                        "didEndDecelerating"}));
}

// Without the delegate this swipe would end at 308; with it the glide must stop at exactly 500.
TEST_F(Scrolling, TheDelegateCanMoveWhereTheGlideEnds) {
    journal.moveTargetTo = Point{500, 0};
    swipe({250, 100}, -10, 12);
    host.advance(seconds(3));
    EXPECT_EQ(sv->contentOffset(), (Point{500, 0}));
}

TEST_F(Scrolling, PagesSettleInAnEaseOutOrFlickOn) {
    sv->setPagingEnabled(true);
    struct Case {
        double dx;
        int frames;
        double page;
    };
    // Slow drags settle on the nearest page, quick ones go on in their direction.
    const Case cases[] = {{-1, 30, 0}, {-3, 60, 1}, {-12, 3, 1}, {8, 4, 0}};
    for (const auto& c : cases) {
        sv->setContentOffset({0, 0});
        journal.events.clear();
        swipe({250, 100}, c.dx, c.frames);
        host.advance(seconds(0.15));
        double half = sv->contentOffset().x;
        host.advance(seconds(0.15));
        EXPECT_EQ(sv->contentOffset().x, c.page * 300) << c.dx << " x " << c.frames;
        // The closing event is expected only if the strip was still on its way at 0.15 s; one
        // already resting on its page may have had nothing to settle.
        if (half != c.page * 300) {
            EXPECT_EQ(journal.events.back(), "didEndDecelerating");
        }
    }
    // Half way through the 0.3 s ease-out, seven eighths of the way are done.
    sv->setContentOffset({0, 0});
    swipe({250, 100}, -3, 60);
    double start = sv->contentOffset().x;
    host.advance(seconds(0.15));
    // The 0.875 is 1 - 0.5 cubed, a cubic ease-out at half time. From a start of 160, for example,
    // it gives 160 + 140 x 0.875 = 282.5.
    EXPECT_NEAR(sv->contentOffset().x, start + (300 - start) * 0.875, 0.5);
}

// The move from 50 to 60 starts the drag, and the next 50 points pull past the left edge at half
// pace, giving -25. The release springs back to exactly 0 within 0.3 s. With bouncing off, the
// same pull leaves the offset at 0.
TEST_F(Scrolling, ContentPulledPastAnEdgeFollowsAtHalfPaceAndBouncesBack) {
    Window& w = host.window();
    w.sendTouch(TouchPhase::Began, {50, 100});
    w.sendTouch(TouchPhase::Moved, {60, 100});
    w.sendTouch(TouchPhase::Moved, {110, 100});
    EXPECT_DOUBLE_EQ(sv->contentOffset().x, -25);
    w.sendTouch(TouchPhase::Ended, {110, 100});
    host.advance(seconds(0.3));
    EXPECT_EQ(sv->contentOffset().x, 0);

    sv->setBounces(false);
    w.sendTouch(TouchPhase::Began, {50, 100});
    w.sendTouch(TouchPhase::Moved, {60, 100});
    w.sendTouch(TouchPhase::Moved, {110, 100});
    EXPECT_EQ(sv->contentOffset().x, 0);
    w.sendTouch(TouchPhase::Ended, {110, 100});
}

// The insets read top, left, bottom, right: the minimum is (-20, -10) and the maximum (900 + 40, 0
// + 30). A rect is brought in by the shortest way: 800 to 900 needs its right edge at the view's,
// 900 - 300 = 600, while 100 to 200 lies to the left and needs offset 100. The animated call moves
// nothing until the clock runs, and it alone is journalled.
TEST_F(Scrolling, InsetsWidenTheRangeAndRectsComeIntoSight) {
    sv->setContentInset({10, 20, 30, 40});
    EXPECT_EQ(sv->minimumContentOffset(), (Point{-20, -10}));
    EXPECT_EQ(sv->maximumContentOffset(), (Point{940, 30}));
    sv->scrollRectToVisible({800, 0, 100, 50}, false);
    EXPECT_EQ(sv->contentOffset(), (Point{600, 0}));
    sv->scrollRectToVisible({650, 0, 100, 50}, false);
    EXPECT_EQ(sv->contentOffset(), (Point{600, 0})) << "already in sight";
    sv->scrollRectToVisible({100, 0, 100, 50}, true);
    EXPECT_EQ(sv->contentOffset(), (Point{600, 0}));
    host.advance(seconds(0.3));
    EXPECT_EQ(sv->contentOffset(), (Point{100, 0}));
    EXPECT_EQ(journal.events, (std::vector<std::string>{"didEndScrollingAnimation"}));
}

// The second call comes 0.1 s into the first animation and gets a full 0.3 s of its own. The
// replaced animation must not report an end.
TEST_F(Scrolling, AnAnimationTakenOverEndsOnlyOnce) {
    sv->setContentOffset({300, 0}, true);
    host.advance(seconds(0.1));
    sv->setContentOffset({600, 0}, true);
    host.advance(seconds(0.3));
    EXPECT_EQ(sv->contentOffset().x, 600);
    EXPECT_EQ(journal.events, (std::vector<std::string>{"didEndScrollingAnimation"}));
}

// A wheel turn counts as a drag that ends by itself once the wheel is quiet. From offset 40 the
// nearest page would be 0, yet the strip goes on to 300, in the direction of the turn; the turn
// back from 300 likewise ends at 0.
TEST_F(Scrolling, TheWheelMovesASidewaysStripAndPagesWhenItStops) {
    sv->setPagingEnabled(true);
    EXPECT_TRUE(host.window().sendScroll({100, 100}, {0, 40}));
    EXPECT_EQ(sv->contentOffset().x, 40) << "a sideways strip takes the vertical wheel";
    EXPECT_TRUE(sv->isDragging());
    host.advance(seconds(0.5));
    EXPECT_EQ(sv->contentOffset().x, 300);
    EXPECT_EQ(journal.events,
              (std::vector<std::string>{"willBeginDragging", "willEndDragging",
                                        "didEndDragging decelerating", "willBeginDecelerating",
                                        "didEndDecelerating"}));
    host.window().sendScroll({100, 100}, {0, -40});
    host.advance(seconds(0.5));
    EXPECT_EQ(sv->contentOffset().x, 0);
}

TEST_F(Scrolling, AWheelAtTheEndGoesOnToTheListAround) {
    auto outer = make<ScrollArea>();
    outer->setFrame({0, 0, 400, 400});
    outer->setContentHeight(1000);
    sv->removeFromSuperview();
    outer->addSubview(sv);
    host.window().addSubview(outer);
    host.window().sendScroll({100, 100}, {0, -40});
    EXPECT_EQ(sv->contentOffset().x, 0);
    EXPECT_EQ(outer->contentOffsetY(), 0);
    // The strip takes this turn up to its end at 900 and the remainder is dropped, since the outer
    // list stands at just 40 after the next turn. Only a turn that begins with the strip at its
    // end is passed on.
    host.window().sendScroll({100, 100}, {0, 2000});
    host.window().sendScroll({100, 100}, {0, 40});
    EXPECT_EQ(sv->contentOffset().x, 900);
    EXPECT_EQ(outer->contentOffsetY(), 40);
}

// The finger starts inside the strip but moves straight up by 60 points. The first 10 start the
// drag, so the outer view scrolls 50, and the strip, which has no vertical range, stays put.
TEST_F(Scrolling, ADragAcrossAHorizontalStripScrollsTheListAround) {
    auto outer = make<ScrollView>(Rect{0, 0, 400, 400});
    outer->setContentSize({400, 1000});
    sv->removeFromSuperview();
    outer->addSubview(sv);
    host.window().addSubview(outer);
    Window& w = host.window();
    w.sendTouch(TouchPhase::Began, {100, 150});
    w.sendTouch(TouchPhase::Moved, {100, 120});
    w.sendTouch(TouchPhase::Moved, {100, 90});
    w.sendTouch(TouchPhase::Ended, {100, 90});
    EXPECT_EQ(outer->contentOffset().y, 50);
    EXPECT_EQ(sv->contentOffset().x, 0);
}

} // namespace
} // namespace platform::ui
