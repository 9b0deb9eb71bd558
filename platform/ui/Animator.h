#pragma once

#include "platform/dispatch/Queue.h"
#include "platform/ui/FrameTicker.h"
#include "platform/ui/View.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace platform::ui {

// Runs the block animations of View::animate: model values change at once, the presentation
// values follow frame by frame on timers of the main queue, so virtual time drives them in tests.
class Animator {
public:
    enum class Property { Alpha, Center, Size, BackgroundColor, Transform };

    static Animator& shared();

    // View setters call this before changing a model value.
    void willChange(View& view, Property property);

    void run(Duration duration, Duration delay, AnimationCurve curve,
             const std::function<void()>& changes, std::function<void(bool)> done);
    // Progress 0..1 at a fraction 0..1 of the duration; a spring overshoots past 1 on the way.
    using Progress = std::function<double(double)>;
    void run(Duration duration, Duration delay, Progress progress,
             const std::function<void()>& changes, std::function<void(bool)> done);
    void withoutAnimation(const std::function<void()>& changes);
    // Whether a view is still on its way to its model values.
    bool isAnimating() const { return !tracks_.empty(); }
    // Drops every animation under way unfinished, with what its completion holds: the window it
    // played in is gone. One that a completion's release starts goes too.
    void abandonAll();

private:
    struct Value {
        double alpha = 1;
        Point center;
        Size size;
        Color color;
        AffineTransform transform;
    };
    struct Group {
        std::function<void(bool)> done;
        bool finished = true;
    };
    struct Track {
        std::weak_ptr<View> view;
        Property property;
        Value from;
        Value to;
        TimePoint start;
        Duration duration;
        Progress progress;
        std::shared_ptr<Group> group;
    };
    struct Change {
        std::weak_ptr<View> view;
        Property property;
        Value from;
    };
    struct Collecting {
        std::vector<Change> changes;
    };

    static Value presented(const View& v);
    static Value model(const View& v);
    static void show(View& v, Property p, const std::optional<Value>& value);
    static Value interpolate(Property p, const Value& from, const Value& to, double t);
    void cancelTracks(const View& view, Property property);
    void scheduleTick();
    void tick();

    std::vector<Collecting> collecting_;
    int withoutAnimation_ = 0;
    std::vector<Track> tracks_;
    FrameTicker ticker_{[this] {
        tick();
    }};
};

} // namespace platform::ui
