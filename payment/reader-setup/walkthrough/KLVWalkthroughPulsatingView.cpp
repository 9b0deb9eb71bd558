/*
 * Draws a set of concentric ovals that appear to pulse outwards. circleFrames and circleColors
 * derive each ring's size and tint from its index, with index 0 outermost. layoutSubviews turns
 * the frames into oval paths, and startPulseAnimation then animates each moving ring towards its
 * neighbour. The animations copy the paths they start from, so a new layout has to restart them.
 */
#include "payment/reader-setup/walkthrough/KLVWalkthroughPulsatingView.h"

#include "payment/NRVUIElements/KLVColorStyle.h"
#include "platform/ui/LayerAnimation.h"

#include <chrono>
#include <cmath>

namespace payment {

using namespace platform::ui;

namespace {

constexpr KLVColorStyle kTintStyle = 23;

} // namespace

KLVWalkthroughPulsatingView::KLVWalkthroughPulsatingView() {
    setupLayers();
}

void KLVWalkthroughPulsatingView::setupLayers() {
    for (auto& circle : circleLayers_) {
        circle = make<ShapeView>();
        // The circles are decoration and must not catch touches meant for the view.
        circle->setUserInteractionEnabled(false);
        addSubview(circle);
    }
    applyColors();
}

std::array<Color, KLVWalkthroughPulsatingView::kCircleCount>
KLVWalkthroughPulsatingView::circleColors() const {
    // A tint set by the caller wins, then the colour of the style, then black if the style has
    // none.
    const Color tint = tint_.value_or(colorForStyle(kTintStyle).value_or(Color::black()));
    // Opacity rises from the invisible outermost ring to the centre. The last entry keeps the
    // tint's own alpha.
    return {tint.withAlpha(0.0),  tint.withAlpha(0.25), tint.withAlpha(0.5),
            tint.withAlpha(0.75), tint.withAlpha(1.0),  tint};
}

std::array<Rect, KLVWalkthroughPulsatingView::kCircleCount>
KLVWalkthroughPulsatingView::circleFrames() const {
    const double step = std::floor(layoutMargins_.left * 0.25);
    std::array<Rect, kCircleCount> frames;
    for (size_t i = 0; i < kCircleCount; ++i) {
        // The last two circles share one inset, so the innermost moving ring starts at the size of
        // the still disc. With a left margin of 20 and six circles, step is 5 and the insets are
        // 0, 5, 10, 15, 20, 20.
        const double inset = step * static_cast<double>(std::min<size_t>(i, kCircleCount - 2));
        frames[i] = bounds().inset({inset, inset, inset, inset});
    }
    return frames;
}

void KLVWalkthroughPulsatingView::applyColors() {
    const auto colors = circleColors();
    for (size_t i = 0; i < kCircleCount; ++i) {
        circleLayers_[i]->setFillColor(colors[i]);
    }
}

void KLVWalkthroughPulsatingView::setTintColor(const Color& tint) {
    tint_ = tint;
    applyColors();
}

void KLVWalkthroughPulsatingView::setKlv_layoutMargins(const EdgeInsets& margins) {
    layoutMargins_ = margins;
    // The rings depend on the margins as much as on the bounds.
    lastLayoutRect_ = {};
    setNeedsLayout();
}

void KLVWalkthroughPulsatingView::layoutSubviews() {
    View::layoutSubviews();
    const Rect b = bounds();
    // Unchanged bounds need no new paths. Empty bounds return without being remembered, so the
    // first real size is still laid out.
    if (b == lastLayoutRect_ || b.isEmpty()) {
        return;
    }
    const auto frames = circleFrames();
    for (size_t i = 0; i < kCircleCount; ++i) {
        circleLayers_[i]->setFrame(b);
        circleLayers_[i]->setOvalPath(frames[i]);
    }
    lastLayoutRect_ = b;
    if (animating_) {
        startPulseAnimation();
    }
}

void KLVWalkthroughPulsatingView::setAnimating(bool animating) {
    // Setting the same value again must not restart a running pulse from its beginning.
    if (animating == animating_) {
        return;
    }
    animating_ = animating;
    if (animating) {
        startPulseAnimation();
    } else {
        stopPulseAnimation();
    }
}

// The inner disc (the last circle) stays still; every other ring but the outermost takes the
// shape and colour of its outer neighbour once a second.
void KLVWalkthroughPulsatingView::startPulseAnimation() {
    // Old animations are removed first, so a restart after a layout begins from the new paths.
    stopPulseAnimation();
    const auto colors = circleColors();
    for (size_t i = 1; i + 1 < kCircleCount; ++i) {
        auto& circle = *circleLayers_[i];
        const auto& outer = *circleLayers_[i - 1];
        // Before the first layout there are no ovals to animate. The ring is skipped, and
        // layoutSubviews starts the pulse again once the paths exist.
        if (!circle.ovalBox() || !outer.ovalBox()) {
            continue;
        }
        auto group = std::make_shared<AnimationGroup>();
        group->duration = std::chrono::seconds(1);
        group->repeatCount = LayerAnimation::forever;
        // Shape and colour run for the same second, so the end of a cycle matches the neighbour's
        // resting look. With six circles, ring 2 goes from alpha 0.5 to the size of ring 1 at
        // alpha 0.25, and the repeat then looks seamless.
        group->animations = {
            std::make_shared<BasicAnimation>("path", *circle.ovalBox(), *outer.ovalBox(),
                                             std::chrono::seconds(1)),
            std::make_shared<BasicAnimation>("fillColor", circle.fillColor(), colors[i - 1],
                                             std::chrono::seconds(1))};
        circle.layer().addAnimation(group, kAnimationKey);
    }
}

void KLVWalkthroughPulsatingView::stopPulseAnimation() {
    for (auto& circle : circleLayers_) {
        circle->layer().removeAllAnimations();
    }
}

} // namespace payment
