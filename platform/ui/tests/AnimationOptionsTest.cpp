/*
 * Checks how a word of option bits selects an animation curve and a transition, and how animations
 * and transitions started with such options play out over time. The tests that animate create a
 * HeadlessHost first and move its clock only by advance(), so each expectation holds at a known
 * virtual moment. Start values, end values and completion calls are read between those steps.
 */
#include "platform/ui/AnimationOptions.h"
#include "platform/ui/HeadlessHost.h"

#include <gtest/gtest.h>

namespace platform::ui {
namespace {

namespace opt = AnimationOption;

TEST(AnimationOptionsTest, TheBitsNameTheCurveAndTheTransition) {
    EXPECT_EQ(curveOfOptions(0), AnimationCurve::EaseInOut);
    // Flags that say nothing about the curve leave the default, ease-in-out, just as zero does.
    EXPECT_EQ(curveOfOptions(opt::allowAnimatedContent | opt::beginFromCurrentState),
              AnimationCurve::EaseInOut);
    EXPECT_EQ(curveOfOptions(0x20004), AnimationCurve::EaseOut);
    EXPECT_EQ(curveOfOptions(opt::curveEaseIn), AnimationCurve::EaseIn);
    EXPECT_EQ(curveOfOptions(opt::curveLinear), AnimationCurve::Linear);
    EXPECT_EQ(transitionOfOptions(0x500002), Transition::CrossDissolve);
    // The low bits differ from the line above, 0x80 against 2, yet the result is the same:
    // 0x500000 alone selects the dissolve.
    EXPECT_EQ(transitionOfOptions(0x500080), Transition::CrossDissolve);
    EXPECT_EQ(transitionOfOptions(opt::transitionFlipFromLeft), Transition::FlipFromLeft);
    EXPECT_FALSE(transitionOfOptions(0x80));
    // A value in the transition bits that matches no kind gives an empty result, like no
    // transition bits at all.
    EXPECT_FALSE(transitionOfOptions(3ul << 20));
}

// Ease-out runs ahead of ease-in-out at the first quarter; delay holds the start value.
TEST(AnimationOptionsTest, AnimationsFollowTheirCurveAndDelayOnTheVirtualClock) {
    HeadlessHost host;
    auto easeOut = make<View>(Rect(0, 0, 10, 10));
    auto easeInOut = make<View>(Rect(0, 0, 10, 10));
    bool finished = false;
    animateWithOptions(
        durationOfSeconds(1), durationOfSeconds(0.5), opt::curveEaseOut,
        [&] { easeOut->setAlpha(0); }, [&](bool f) { finished = f; });
    animateWithOptions(durationOfSeconds(1), durationOfSeconds(0.5), 0,
                       [&] { easeInOut->setAlpha(0); });
    // 0.45 s is still inside the 0.5 s delay.
    host.advance(durationOfSeconds(0.45));
    EXPECT_EQ(easeOut->presentationAlpha(), 1);
    // Now at 0.75 s, which is 0.25 s into the one-second animation.
    host.advance(durationOfSeconds(0.3));
    EXPECT_LT(easeOut->presentationAlpha(), easeInOut->presentationAlpha() - 0.1);
    // 1.55 s in all, past the end at 0.5 + 1 = 1.5 s.
    host.advance(durationOfSeconds(0.8));
    EXPECT_TRUE(finished);
    EXPECT_EQ(easeOut->presentationAlpha(), 0);
}

TEST(AnimationOptionsTest, WithoutATransitionKindChangesHappenAtOnceAndDoneFollows) {
    HeadlessHost host;
    auto view = make<View>(Rect(0, 0, 10, 10));
    bool changed = false;
    bool done = false;
    transitionWithOptions(
        *view, durationOfSeconds(0.5), opt::allowUserInteraction, [&] { changed = true; },
        [&](bool f) { done = f; });
    EXPECT_TRUE(changed);
    EXPECT_FALSE(done);
    host.advance(durationOfSeconds(0.5));
    EXPECT_TRUE(done);
}

// The headless host, like the real window, ends the animations still under way.
TEST(AnimationOptionsTest, AnAnimationUnderWayEndsWithItsHost) {
    // The view is made outside the host's scope, so it is still alive when the host goes and
    // cannot be what ends the animation.
    auto view = make<View>(Rect(0, 0, 10, 10));
    auto held = std::make_shared<int>(0);
    std::weak_ptr<int> watched = held;
    {
        HeadlessHost host;
        View::animate(
            durationOfSeconds(1), [&] { view->setAlpha(0); }, [held](bool) {});
        // From here the completion handler holds the last reference, so watched expires exactly
        // when the handler is destroyed.
        held.reset();
        host.advance(durationOfSeconds(0.5));
        ASSERT_FALSE(watched.expired());
    }
    EXPECT_TRUE(watched.expired()) << "the animation outlived its host";
}

} // namespace
} // namespace platform::ui
