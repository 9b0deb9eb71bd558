/*
 * Builds a short sideways shake and runs it on a view's layer.
 */
#include "payment/NRVUIElements/NRVWobble.h"

namespace payment {

using platform::ui::AffineTransform;
using platform::ui::KeyframeAnimation;
using platform::ui::TimingFunction;

// Each call makes a new object, so a caller may change its copy without affecting other shakes.
std::shared_ptr<KeyframeAnimation> wobbleAnimation() {
    auto animation = std::make_shared<KeyframeAnimation>(
        "transform",
        std::vector<platform::ui::AnimationValue>{
            AffineTransform::translation(5, 0), AffineTransform::translation(-10, 0),
            AffineTransform::translation(5, 0), AffineTransform::identity()},
        std::chrono::milliseconds(500));
    animation->timingFunctions = {TimingFunction::EaseIn, TimingFunction::EaseOut,
                                  TimingFunction::EaseIn, TimingFunction::EaseOut};
    return animation;
}

void wobble(platform::ui::View& view) {
    view.layer().addAnimation(wobbleAnimation(), "transform");
}

} // namespace payment
