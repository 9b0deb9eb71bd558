/*
 * Checks the geometry, fading and animation of the walkthrough's concentric circles on a headless
 * host with a controllable clock. The fixture lays one view out at 300 by 300 points, and the
 * tests then read the circle layers directly: the model values for the resting picture, the
 * presentation values for what is on screen in mid-animation. Index 0 is the outermost circle and
 * the highest index the innermost. Call show() before reading a circle, because the boxes are
 * compared after layout.
 */
#include "payment/reader-setup/walkthrough/KLVWalkthroughPulsatingView.h"
#include "platform/ui/HeadlessHost.h"

#include <gtest/gtest.h>

#include <chrono>

namespace payment::test {
namespace {

using namespace std::chrono_literals;
using platform::ui::Rect;

class PulsatingView : public ::testing::Test {
protected:
    void show(double margin) {
        // The origin of 10, 10 does not turn up in the expected boxes, so circle boxes are
        // measured in the view's own coordinates.
        pulse->setFrame({{10, 10}, {300, 300}});
        pulse->setTintColor(tint);
        pulse->setKlv_layoutMargins({margin, margin, margin, margin});
        host.window().addSubview(pulse);
        host.window().layoutIfNeeded();
        host.runPending();
    }
    platform::ui::Rect box(size_t circle) { return *pulse->circleLayers()[circle]->ovalBox(); }

    platform::ui::HeadlessHost host;
    std::shared_ptr<KLVWalkthroughPulsatingView> pulse =
        platform::ui::make<KLVWalkthroughPulsatingView>();
    const platform::ui::Color tint = platform::ui::Color::rgb(0, 165 / 255.0, 223 / 255.0);
};

TEST_F(PulsatingView, RingsStepInByAQuarterOfTheMarginAndFadeOutward) {
    show(15);
    // With a margin of 15 the step is 3 points, so circle 2 sits at inset 6 and is 300 - 12 = 288
    // wide. The last two entries are equal because the inner disc has the size and opacity of the
    // innermost ring.
    const std::vector<double> insets = {0, 3, 6, 9, 12, 12};
    const std::vector<double> alphas = {0, 0.25, 0.5, 0.75, 1, 1};
    for (size_t i = 0; i < insets.size(); ++i) {
        EXPECT_EQ(box(i),
                  (Rect{{insets[i], insets[i]}, {300 - 2 * insets[i], 300 - 2 * insets[i]}}))
            << i;
        EXPECT_EQ(pulse->circleLayers()[i]->fillColor(), tint.withAlpha(alphas[i])) << i;
    }
}

TEST_F(PulsatingView, WithoutMarginsAllCirclesAreTheSame) {
    show(0);
    for (size_t i = 0; i < KLVWalkthroughPulsatingView::kCircleCount; ++i) {
        EXPECT_EQ(box(i), (Rect{{0, 0}, {300, 300}})) << i;
    }
}

// Each inner ring grows into its outer neighbour once a second; the outermost ring and the
// inner disc stay still.
TEST_F(PulsatingView, EachRingGrowsIntoItsOuterNeighbourOnceASecond) {
    show(15);
    for (size_t i : {0ul, 5ul}) {
        EXPECT_FALSE(pulse->circleLayers()[i]->layer().animationForKey("circleAnimation")) << i;
    }
    host.advance(500ms);
    for (size_t i = 1; i <= 4; ++i) {
        auto& layer = pulse->circleLayers()[i]->layer();
        ASSERT_TRUE(layer.animationForKey("circleAnimation")) << i;
        const auto path = layer.presentationValue("path");
        ASSERT_TRUE(path) << i;
        // Half a second is the midpoint of the move from 3 * i to 3 * (i - 1). Ring 2 is then
        // halfway between 6 and 3, at 4.5, with an alpha halfway between 0.5 and 0.25, at 0.375.
        const double inset = 3.0 * static_cast<double>(i) - 1.5;
        EXPECT_NEAR(std::get<Rect>(*path).origin.x, inset, 0.1) << i;
        const auto fill = layer.presentationValue("fillColor");
        ASSERT_TRUE(fill) << i;
        EXPECT_NEAR(std::get<platform::ui::Color>(*fill).a, 0.25 * static_cast<double>(i) - 0.125,
                    0.01)
            << i;
    }
    // At 1.5 seconds the second round is half done. Finding 4.5 again shows that the ring starts
    // over from its own size instead of resting at its neighbour's.
    host.advance(1s);
    const auto again = pulse->circleLayers()[2]->layer().presentationValue("path");
    ASSERT_TRUE(again);
    EXPECT_NEAR(std::get<Rect>(*again).origin.x, 4.5, 0.1);
}

TEST_F(PulsatingView, SettingTheSameAnimatingValueChangesNothing) {
    show(15);
    // Kept to compare with the animation found after the redundant call, which must not replace
    // it.
    const auto running = pulse->circleLayers()[1]->layer().animationForKey("circleAnimation");
    ASSERT_TRUE(running);
    pulse->setAnimating(true);
    EXPECT_EQ(pulse->circleLayers()[1]->layer().animationForKey("circleAnimation"), running);
    pulse->setAnimating(false);
    EXPECT_FALSE(pulse->circleLayers()[1]->layer().animationForKey("circleAnimation"));
    pulse->setAnimating(false);
    EXPECT_FALSE(pulse->isAnimating());
    pulse->setAnimating(true);
    EXPECT_TRUE(pulse->circleLayers()[1]->layer().animationForKey("circleAnimation"));
}

} // namespace
} // namespace payment::test
