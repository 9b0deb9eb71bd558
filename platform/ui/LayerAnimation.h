#pragma once

#include "platform/dispatch/Clock.h"
#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"

#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace platform::ui {

// What a layer animation moves: a number (opacity, a translation, a scale), a point, a
// transform, a colour or a rectangle (the box of an oval path).
using AnimationValue = std::variant<double, Point, AffineTransform, Color, Rect>;

enum class TimingFunction { Linear, EaseIn, EaseOut, EaseInEaseOut };

double timingFunctionAt(TimingFunction f, double t);
AnimationValue interpolateAnimationValue(const AnimationValue& from, const AnimationValue& to,
                                         double t);

// One key path's value at a moment of an animation.
struct AnimatedValue {
    std::string keyPath;
    AnimationValue value;
};

// An animation of layer properties by key path ("transform", "transform.translation.x",
// "transform.scale", "transform.rotation.z", "opacity", "position", "backgroundColor", or any
// path a view reads back through Layer::presentationValue). It changes only what is drawn,
// never the model, and runs on the main queue's clock.
class LayerAnimation {
public:
    using Ptr = std::shared_ptr<LayerAnimation>;
    static constexpr double forever = std::numeric_limits<double>::infinity();

    virtual ~LayerAnimation() = default;

    std::string keyPath;
    Duration duration = std::chrono::milliseconds(250);
    // Waits this long after being added before it starts.
    Duration beginDelay{};
    // Cycles to run (fractions allowed); 0 means one; `forever` never ends.
    double repeatCount = 0;
    bool autoreverses = false;
    // When false, the last value stays drawn after the end until the animation is removed.
    bool removedOnCompletion = true;
    // Runs on the main queue once: true when the animation ran to its end, false when it was
    // removed or replaced first.
    std::function<void(bool finished)> onStop;

    // Total active time; infinite for `forever`.
    double activeSeconds() const;
    // The values at `elapsed` seconds after the start (cycles and reversal applied).
    std::vector<AnimatedValue> valuesAt(double elapsed) const;

protected:
    // The values at a fraction 0..1 of one cycle.
    virtual std::vector<AnimatedValue> valuesAtFraction(double fraction) const = 0;
};

// From one value to another.
class BasicAnimation : public LayerAnimation {
public:
    BasicAnimation() = default;
    BasicAnimation(std::string path, AnimationValue from, AnimationValue to, Duration d);

    AnimationValue fromValue = 0.0;
    AnimationValue toValue = 0.0;
    TimingFunction timingFunction = TimingFunction::Linear;

protected:
    std::vector<AnimatedValue> valuesAtFraction(double fraction) const override;
};

// Through a list of values at key times (0..1, one per value, evenly spaced when empty); one
// timing function per segment (linear when missing).
class KeyframeAnimation : public LayerAnimation {
public:
    KeyframeAnimation() = default;
    KeyframeAnimation(std::string path, std::vector<AnimationValue> values, Duration d);

    std::vector<AnimationValue> values;
    std::vector<double> keyTimes;
    std::vector<TimingFunction> timingFunctions;
    // Each value holds until the next key time instead of blending into it.
    bool discrete = false;

protected:
    std::vector<AnimatedValue> valuesAtFraction(double fraction) const override;
};

// Several animations on one timeline; each member's own duration and delay count from the
// group's start, and the group clips them to its own duration.
class AnimationGroup : public LayerAnimation {
public:
    std::vector<Ptr> animations;

protected:
    std::vector<AnimatedValue> valuesAtFraction(double fraction) const override;
};

} // namespace platform::ui
