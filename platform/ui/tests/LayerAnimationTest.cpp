// Layer animations move only what is drawn, on the main queue's virtual clock: keyframes at
// their key times, repeats, reversal, groups, replacement by key and the stop report.
#include "platform/ui/LayerAnimation.h"
#include "platform/ui/HeadlessHost.h"
#include "platform/ui/View.h"

#include <gtest/gtest.h>

#include <cmath>

namespace platform::ui {
namespace {

// Shares one view and one log of stop reports. The host owns the virtual clock, so animations
// progress only through advance(), and the tests compare the presentation values, which are drawn,
// with the model values, which the view itself holds.
struct LayerAnimationFixture : ::testing::Test {
    HeadlessHost host;
    View::Ptr view = make<View>(Rect{0, 0, 100, 100});

    double shownX() { return view->presentationTransform().tx; }
    std::vector<bool> stops;
    // Makes a stop handler that logs true for an animation that ran to its end and false for one
    // that was cut off.
    std::function<void(bool)> recordStop() {
        return [this](bool finished) {
            stops.push_back(finished);
        };
    }
};

TEST_F(LayerAnimationFixture, KeyframesPassThroughTheirValuesAtTheKeyTimes) {
    auto anim = std::make_shared<KeyframeAnimation>("transform.translation.x",
                                                    std::vector<AnimationValue>{0.0, 100.0, 40.0},
                                                    std::chrono::seconds(1));
    // Key times are fractions of the duration; with a duration of one second they equal seconds.
    anim->keyTimes = {0, 0.25, 1};
    anim->onStop = recordStop();
    view->layer().addAnimation(anim, "slide");

    struct Sample {
        double at;
        double x;
    };
    // Linear segments: 0 -> 100 over the first quarter, then 100 -> 40 over the rest. What is
    // drawn is the value of the last frame, up to 1/60 s old: 6.7 points on the steep segment.
    double elapsed = 0;
    // At 0.625 s the second segment is half done, (0.625 - 0.25) / 0.75, so x is 100 - 30 = 70. At
    // 0.999 s it is 100 - 60 × 0.749 / 0.75 = 40.08.
    for (Sample s :
         {Sample{0.125, 50}, Sample{0.25, 100}, Sample{0.625, 70}, Sample{0.999, 40.08}}) {
        // Sample times count from the start while advance() takes a step, hence the difference.
        host.advance(seconds(s.at - elapsed));
        elapsed = s.at;
        EXPECT_NEAR(shownX(), s.x, 6.7) << "at " << s.at;
    }
    EXPECT_TRUE(view->transform().isIdentity()) << "the model never moves";
    EXPECT_TRUE(stops.empty());
    // Crosses the end at 1 s. The animation is removed, so what is drawn falls back to the model's
    // 0 and not to the last keyframe's 40.
    host.advance(seconds(0.05));
    EXPECT_EQ(shownX(), 0);
    EXPECT_EQ(stops, std::vector<bool>{true});
    EXPECT_TRUE(view->layer().animationKeys().empty());
}

TEST_F(LayerAnimationFixture, SegmentsFollowTheirOwnTimingFunctions) {
    auto anim = std::make_shared<KeyframeAnimation>(
        "opacity", std::vector<AnimationValue>{0.0, 1.0, 0.0}, std::chrono::seconds(2));
    // One function for each segment, so one fewer than the values.
    anim->timingFunctions = {TimingFunction::EaseIn, TimingFunction::EaseOut};
    // Half-way through each segment: ease-in has covered a quarter, ease-out three quarters.
    auto first = anim->valuesAt(0.5);
    // The second segment runs from 1 back to 0, so three quarters covered leaves 0.25, the same
    // number as in the first.
    auto second = anim->valuesAt(1.5);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_NEAR(std::get<double>(first[0].value), 0.25, 1e-9);
    EXPECT_NEAR(std::get<double>(second[0].value), 0.25, 1e-9);
}

TEST_F(LayerAnimationFixture, RepeatsAndReversesAsToldAndForeverNeverStops) {
    struct Case {
        double repeatCount;
        bool autoreverses;
        double at;
        double x;
    };
    // Each pass lasts 1 s and covers 100 points. With reversal a repeat takes 2 s: 1.25 s is a
    // quarter of the way back, so 75, and 3.5 s is half-way back in the second repeat, so 50. A
    // count of 1.5 still runs at 1.25 s, a quarter into its second pass, so 25.
    for (Case c : {Case{3, false, 2.5, 50}, Case{2, true, 1.25, 75}, Case{2, true, 3.5, 50},
                   Case{1.5, false, 1.25, 25}, Case{LayerAnimation::forever, false, 1000.25, 25}}) {
        BasicAnimation anim("transform.translation.x", 0.0, 100.0, std::chrono::seconds(1));
        anim.repeatCount = c.repeatCount;
        anim.autoreverses = c.autoreverses;
        auto values = anim.valuesAt(c.at);
        ASSERT_EQ(values.size(), 1u);
        EXPECT_NEAR(std::get<double>(values[0].value), c.x, 1e-6)
            << c.repeatCount << (c.autoreverses ? " reversing" : "") << " at " << c.at;
    }

    auto forever = std::make_shared<BasicAnimation>("opacity", 1.0, 0.0, seconds(0.5));
    forever->repeatCount = LayerAnimation::forever;
    forever->onStop = recordStop();
    view->layer().addAnimation(forever, "pulse");
    host.advance(seconds(30));
    EXPECT_TRUE(stops.empty());
    EXPECT_LT(view->presentationAlpha(), 1.0);
    view->layer().removeAnimation("pulse");
    // The stop report is delivered through the main queue, so it shows up only after pending work
    // has run.
    host.runPending();
    EXPECT_EQ(stops, std::vector<bool>{false});
    EXPECT_EQ(view->presentationAlpha(), 1.0);
}

TEST_F(LayerAnimationFixture, AKeyReplacesItsAnimationWhichStopsUnfinished) {
    auto first = std::make_shared<BasicAnimation>("opacity", 1.0, 0.0, seconds(1));
    first->onStop = [this](bool finished) {
        stops.push_back(finished);
    };
    auto second =
        std::make_shared<BasicAnimation>("position", Point{0, 0}, Point{100, 0}, seconds(1));
    second->onStop = recordStop();
    view->layer().addAnimation(first, "k");
    host.advance(seconds(0.5));
    // The key alone decides the replacement: the new animation moves another property, yet the
    // fade is removed and the opacity returns to the model's 1.
    view->layer().addAnimation(second, "k");
    host.runPending();
    EXPECT_EQ(stops, std::vector<bool>{false}) << "reported after the call, not inside it";
    EXPECT_EQ(view->presentationAlpha(), 1.0);
    EXPECT_EQ(view->layer().animationForKey("k"), second);
    // The second animation started at 0.5 s and lasts 1 s, so this step takes it past its own end
    // and it reports true.
    host.advance(seconds(1.1));
    EXPECT_EQ(stops, (std::vector<bool>{false, true}));
}

TEST_F(LayerAnimationFixture, AGroupRunsItsMembersOnOneTimeline) {
    auto group = std::make_shared<AnimationGroup>();
    group->duration = seconds(2);
    auto fade = std::make_shared<BasicAnimation>("opacity", 1.0, 0.0, seconds(1));
    auto move = std::make_shared<BasicAnimation>("position.x", 0.0, 100.0, seconds(1));
    // The delay counts from the start of the group: the fade fills the first second and the move
    // the second one, within the group's two.
    move->beginDelay = seconds(1);
    group->animations = {fade, move};
    view->layer().addAnimation(group, "both");
    host.advance(seconds(0.5));
    // The fade is half done; the tolerance leaves room for a frame that is up to 1/60 s old.
    EXPECT_NEAR(view->presentationAlpha(), 0.5, 0.03);
    EXPECT_EQ(view->presentationCenter().x, 50) << "the member has not begun: the model shows";
    host.advance(seconds(1));
    EXPECT_EQ(view->presentationAlpha(), 1.0) << "the finished member is gone";
    EXPECT_NEAR(view->presentationCenter().x, 50, 2);
}

TEST_F(LayerAnimationFixture, AnAnimationKeptAfterItsEndHoldsItsLastValueUntilRemoved) {
    auto anim = std::make_shared<BasicAnimation>("opacity", 1.0, 0.2, seconds(0.5));
    // The animation still finishes and reports at 0.5 s, but it stays on the layer and its final
    // 0.2 keeps covering the model's 1. Taking it off later therefore adds no second report.
    anim->removedOnCompletion = false;
    anim->onStop = recordStop();
    view->layer().addAnimation(anim, "hold");
    host.advance(seconds(2));
    EXPECT_NEAR(view->presentationAlpha(), 0.2, 1e-9);
    EXPECT_EQ(stops, std::vector<bool>{true});
    view->layer().removeAllAnimations();
    host.runPending();
    EXPECT_EQ(view->presentationAlpha(), 1.0);
    EXPECT_EQ(stops, std::vector<bool>{true}) << "one report per animation";
}

TEST_F(LayerAnimationFixture, ASpringOvershootsAndSettlesOnTheModelByItsDuration) {
    view->setCenter({0, 0});
    bool done = false;
    View::animateSpring(
        seconds(1), Duration::zero(), 0.3, 0,
        [&] {
            view->setCenter({100, 0});
        },
        [&](bool finished) { done = finished; });
    double furthest = 0;
    // 55 frames come to about 0.92 s, just short of the end. The peak is tracked frame by frame
    // because the overshoot has died down again by then.
    for (int frame = 0; frame < 55; ++frame) {
        host.advance(seconds(1.0 / 60));
        furthest = std::max(furthest, view->presentationCenter().x);
    }
    EXPECT_GT(furthest, 110) << "a weak damping overshoots";
    EXPECT_NEAR(view->presentationCenter().x, 100, 2) << "and has nearly settled near the end";
    host.advance(seconds(0.1));
    EXPECT_TRUE(done);
    EXPECT_EQ(view->presentationCenter().x, 100);
}

TEST_F(LayerAnimationFixture, ACriticallyDampedSpringNeverOvershoots) {
    view->setCenter({0, 0});
    View::animateSpring(seconds(1), Duration::zero(), 1, 0, [&] { view->setCenter({100, 0}); });
    // 65 frames run past the one-second duration, so the whole movement and the rest after it are
    // covered; the margin is only for rounding.
    for (int frame = 0; frame < 65; ++frame) {
        host.advance(seconds(1.0 / 60));
        EXPECT_LE(view->presentationCenter().x, 100.0 + 1e-9);
    }
}

} // namespace
} // namespace platform::ui
