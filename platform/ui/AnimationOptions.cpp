/*
 * Unpacks option bits into a curve and a transition kind and passes them on to View. The flag bits
 * are not read here, and a transition ignores the curve bits.
 */
#include "platform/ui/AnimationOptions.h"

#include "platform/dispatch/MainQueue.h"

namespace platform::ui {

AnimationCurve curveOfOptions(AnimationOptions options) {
    // For 0x530000 the shift leaves 0x53 and the mask keeps 3, linear; without the mask the
    // transition bits would spoil the match.
    switch ((options >> 16) & 0xf) {
    case 1:
        return AnimationCurve::EaseIn;
    case 2:
        return AnimationCurve::EaseOut;
    case 3:
        return AnimationCurve::Linear;
    default:
        return AnimationCurve::EaseInOut;
    }
}

std::optional<Transition> transitionOfOptions(AnimationOptions options) {
    // The same 0x530000 gives 5 here, a cross dissolve.
    switch ((options >> 20) & 0xf) {
    case 1:
        return Transition::FlipFromLeft;
    case 2:
        return Transition::FlipFromRight;
    case 5:
        return Transition::CrossDissolve;
    default:
        return std::nullopt;
    }
}

void animateWithOptions(Duration duration, Duration delay, AnimationOptions options,
                        const std::function<void()>& changes,
                        std::function<void(bool finished)> done) {
    View::animate(duration, delay, curveOfOptions(options), changes, std::move(done));
}

void transitionWithOptions(View& view, Duration duration, AnimationOptions options,
                           const std::function<void()>& changes,
                           std::function<void(bool finished)> done) {
    if (auto kind = transitionOfOptions(options)) {
        View::transition(view, duration, *kind, changes, std::move(done));
        return;
    }
    if (changes) {
        changes();
    }
    if (done) {
        // Even with nothing to animate, done waits for the duration, so callers get the same
        // timing as with a transition.
        mainQueue().after(duration, [done = std::move(done)] { done(true); });
    }
}

} // namespace platform::ui
