/*
 * Turns the time since an animation's start into the values to draw. valuesAt folds the elapsed
 * seconds into one pass, reverses the fraction on backward passes, and hands it to the subclass's
 * valuesAtFraction, which eases and blends. A group turns its fraction back into seconds and calls
 * valuesAt on its members, so groups can nest. Nothing is remembered between calls: the same
 * elapsed time gives the same values.
 */
#include "platform/ui/LayerAnimation.h"

#include <algorithm>
#include <cmath>

namespace platform::ui {

namespace {

double seconds(Duration d) {
    return std::chrono::duration<double>(d).count();
}

double lerp(double a, double b, double t) {
    return a + (b - a) * t;
}

// Visits two variants at once. When both hold the same kind, the overload for that kind wins over
// the template, which is left with the mixed pairs.
struct Interpolate {
    double t;
    AnimationValue operator()(double a, double b) const { return lerp(a, b, t); }
    AnimationValue operator()(Point a, Point b) const {
        return Point{lerp(a.x, b.x, t), lerp(a.y, b.y, t)};
    }
    AnimationValue operator()(const AffineTransform& a, const AffineTransform& b) const {
        return AffineTransform{lerp(a.a, b.a, t), lerp(a.b, b.b, t),   lerp(a.c, b.c, t),
                               lerp(a.d, b.d, t), lerp(a.tx, b.tx, t), lerp(a.ty, b.ty, t)};
    }
    AnimationValue operator()(const Color& a, const Color& b) const { return a.mix(b, t); }
    AnimationValue operator()(const Rect& a, const Rect& b) const {
        return Rect{{lerp(a.origin.x, b.origin.x, t), lerp(a.origin.y, b.origin.y, t)},
                    {lerp(a.size.width, b.size.width, t), lerp(a.size.height, b.size.height, t)}};
    }
    // Values of different kinds do not blend: the nearer one holds.
    template <typename A, typename B> AnimationValue operator()(const A& a, const B& b) const {
        return t < 0.5 ? AnimationValue(a) : AnimationValue(b);
    }
};

} // namespace

double timingFunctionAt(TimingFunction f, double t) {
    switch (f) {
    case TimingFunction::EaseIn:
        return t * t;
    case TimingFunction::EaseOut:
        return 1 - (1 - t) * (1 - t);
    case TimingFunction::EaseInEaseOut:
        // Two parabolas that meet at one half: 0.25 gives 0.125 and 0.75 gives 0.875.
        return t < 0.5 ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
    case TimingFunction::Linear:
        break;
    }
    return t;
}

AnimationValue interpolateAnimationValue(const AnimationValue& from, const AnimationValue& to,
                                         double t) {
    return std::visit(Interpolate{t}, from, to);
}

double LayerAnimation::activeSeconds() const {
    // A repeat count of zero or less plays one cycle.
    double cycles = repeatCount > 0 ? repeatCount : 1;
    // A reversing cycle is two passes, out and back: 0.25 s with 3 cycles lasts 1.5 s.
    return seconds(duration) * cycles * (autoreverses ? 2 : 1);
}

std::vector<AnimatedValue> LayerAnimation::valuesAt(double elapsed) const {
    double span = seconds(duration);
    // Without a duration there is no pass to divide by, so the animation stands at its end.
    if (span <= 0) {
        return valuesAtFraction(1);
    }
    // In forward passes of one duration; with autoreverses every second pass runs backwards.
    double passes = std::clamp(elapsed, 0.0, activeSeconds()) / span;
    // For a duration of 0.25 s, 0.3125 s elapsed is 1.25 passes: whole 1, fraction 0.25. With
    // autoreverses pass 1 runs backwards, so the fraction becomes 0.75.
    double whole = std::floor(passes);
    double fraction = passes - whole;
    // The check on passes keeps the very start at fraction 0. Two full reversing passes become
    // whole 1, fraction 1, which then flips to 0, so the animation ends on its first value.
    if (fraction == 0 && passes > 0) {
        // The end of a pass shows its last value, not the next pass's first.
        whole -= 1;
        fraction = 1;
    }
    if (autoreverses && std::fmod(whole, 2) == 1) {
        fraction = 1 - fraction;
    }
    return valuesAtFraction(std::clamp(fraction, 0.0, 1.0));
}

BasicAnimation::BasicAnimation(std::string path, AnimationValue from, AnimationValue to, Duration d)
    : fromValue(std::move(from)), toValue(std::move(to)) {
    keyPath = std::move(path);
    duration = d;
}

std::vector<AnimatedValue> BasicAnimation::valuesAtFraction(double fraction) const {
    return {{keyPath, interpolateAnimationValue(fromValue, toValue,
                                                timingFunctionAt(timingFunction, fraction))}};
}

KeyframeAnimation::KeyframeAnimation(std::string path, std::vector<AnimationValue> v, Duration d)
    : values(std::move(v)) {
    keyPath = std::move(path);
    duration = d;
}

std::vector<AnimatedValue> KeyframeAnimation::valuesAtFraction(double fraction) const {
    if (values.empty()) {
        return {};
    }
    size_t n = values.size();
    auto timeOf = [&](size_t i) {
        // Key times count only when there is one for each value; otherwise five values fall at 0,
        // 0.25, 0.5, 0.75 and 1.
        if (keyTimes.size() == n) {
            return keyTimes[i];
        }
        return n == 1 ? 0.0 : double(i) / double(n - 1);
    };
    if (n == 1 || fraction <= timeOf(0)) {
        return {{keyPath, values.front()}};
    }
    for (size_t i = 0; i + 1 < n; ++i) {
        double start = timeOf(i);
        double end = timeOf(i + 1);
        // Takes the first segment that ends at or after the fraction, which relies on ascending
        // key times.
        if (fraction > end) {
            continue;
        }
        if (discrete) {
            return {{keyPath, fraction < end ? values[i] : values[i + 1]}};
        }
        // A segment without length counts as finished, which also avoids a division by zero.
        double local = end > start ? (fraction - start) / (end - start) : 1;
        TimingFunction f = i < timingFunctions.size() ? timingFunctions[i] : TimingFunction::Linear;
        return {{keyPath,
                 interpolateAnimationValue(values[i], values[i + 1], timingFunctionAt(f, local))}};
    }
    // Reached when the last key time lies before the fraction; the last value holds from there.
    return {{keyPath, values.back()}};
}

std::vector<AnimatedValue> AnimationGroup::valuesAtFraction(double fraction) const {
    std::vector<AnimatedValue> out;
    double elapsed = fraction * seconds(duration);
    for (const auto& member : animations) {
        if (!member) {
            continue;
        }
        double local = elapsed - seconds(member->beginDelay);
        // A member adds nothing before its delay is over. After its end it adds its last value
        // only when it is not removed on completion, since valuesAt clamps the time. In a 1 s
        // group at fraction 0.5, a member delayed by 0.2 s is at 0.3 s.
        if (local < 0 || (local > member->activeSeconds() && member->removedOnCompletion)) {
            continue;
        }
        auto values = member->valuesAt(local);
        out.insert(out.end(), values.begin(), values.end());
    }
    return out;
}

} // namespace platform::ui
