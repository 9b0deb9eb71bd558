/*
 * Animates view properties by noting which ones a block changes, then playing each from its shown
 * value to its new model value. willChange notes the starting value in the innermost collecting
 * block, or drops a running animation when nothing is to be animated. run turns the notes into
 * tracks, and tick moves each one on and clears its presentation value at the end. Tracks of one
 * run share a group, whose completion is called by a main queue timer and not by tick.
 */
#include "platform/ui/Animator.h"

#include "platform/dispatch/MainQueue.h"

#include <algorithm>
#include <cmath>

namespace platform::ui {

namespace {

// Maps a fraction of time to progress: at 0.5 EaseIn gives 0.25 and EaseOut 0.75. EaseInOut joins
// two parabolas, so 0.25 gives 0.125 and 0.75 gives 0.875.
double curveAt(AnimationCurve c, double t) {
    switch (c) {
    case AnimationCurve::Linear:
        return t;
    case AnimationCurve::EaseIn:
        return t * t;
    case AnimationCurve::EaseOut:
        return 1 - (1 - t) * (1 - t);
    case AnimationCurve::EaseInOut:
        break;
    }
    return t < 0.5 ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
}

double lerp(double a, double b, double t) {
    return a + (b - a) * t;
}

} // namespace

Animator& Animator::shared() {
    // Never deleted, so views torn down during static destruction can still reach it.
    static Animator* animator = new Animator();
    return *animator;
}

Animator::Value Animator::presented(const View& v) {
    return {v.presentationAlpha(), v.presentationCenter(), v.presentationSize(),
            v.presentationBackgroundColor(), v.presentationTransform()};
}

Animator::Value Animator::model(const View& v) {
    return {v.alpha(), v.center(), v.bounds().size, v.backgroundColor(), v.transform()};
}

// An empty value clears the presentation field of p. Other fields stay as they are, so tracks on
// different properties of one view don't disturb each other.
void Animator::show(View& v, Property p, const std::optional<Value>& value) {
    auto& pr = v.presentation_;
    switch (p) {
    case Property::Alpha:
        pr.alpha = value ? std::optional(value->alpha) : std::nullopt;
        break;
    case Property::Center:
        pr.center = value ? std::optional(value->center) : std::nullopt;
        break;
    case Property::Size:
        pr.size = value ? std::optional(value->size) : std::nullopt;
        break;
    case Property::BackgroundColor:
        pr.backgroundColor = value ? std::optional(value->color) : std::nullopt;
        break;
    case Property::Transform:
        pr.transform = value ? std::optional(value->transform) : std::nullopt;
        break;
    }
    v.setNeedsDisplay();
}

Animator::Value Animator::interpolate(Property p, const Value& from, const Value& to, double t) {
    Value v = to;
    switch (p) {
    case Property::Alpha:
        v.alpha = lerp(from.alpha, to.alpha, t);
        break;
    case Property::Center:
        v.center = {lerp(from.center.x, to.center.x, t), lerp(from.center.y, to.center.y, t)};
        break;
    case Property::Size:
        v.size = {lerp(from.size.width, to.size.width, t),
                  lerp(from.size.height, to.size.height, t)};
        break;
    case Property::BackgroundColor:
        v.color = from.color.mix(to.color, t);
        break;
    case Property::Transform: {
        const auto& a = from.transform;
        const auto& b = to.transform;
        v.transform = {lerp(a.a, b.a, t), lerp(a.b, b.b, t),   lerp(a.c, b.c, t),
                       lerp(a.d, b.d, t), lerp(a.tx, b.tx, t), lerp(a.ty, b.ty, t)};
        break;
    }
    }
    return v;
}

void Animator::willChange(View& view, Property property) {
    // Outside a block, or within withoutAnimation, the change counts at once, so a track still
    // playing must not go on covering it.
    if (collecting_.empty() || withoutAnimation_ > 0) {
        cancelTracks(view, property);
        return;
    }
    auto weak = view.weak_from_this();
    if (weak.expired()) {
        return;
    }
    auto& changes = collecting_.back().changes;
    // Only the first change of a property in a block is kept: alpha set from 1 to 0.5 and then to
    // 0 animates from 1.
    bool seen = std::any_of(changes.begin(), changes.end(), [&](const Change& c) {
        return c.view.lock().get() == &view && c.property == property;
    });
    if (!seen) {
        changes.push_back({weak, property, presented(view)});
    }
}

void Animator::cancelTracks(const View& view, Property property) {
    for (auto it = tracks_.begin(); it != tracks_.end();) {
        auto v = it->view.lock();
        if (v.get() == &view && it->property == property) {
            // One track cut short marks its whole group unfinished, so the completion gets false.
            it->group->finished = false;
            show(*v, property, std::nullopt);
            it = tracks_.erase(it);
        } else {
            ++it;
        }
    }
}

void Animator::run(Duration duration, Duration delay, AnimationCurve curve,
                   const std::function<void()>& changes, std::function<void(bool)> done) {
    run(
        duration, delay, [curve](double t) { return curveAt(curve, t); }, changes, std::move(done));
}

void Animator::run(Duration duration, Duration delay, Progress progress,
                   const std::function<void()>& changes, std::function<void(bool)> done) {
    // A stack, since changes may call run again; the inner call then collects its own changes.
    collecting_.push_back({});
    if (changes) {
        changes();
    }
    auto collected = std::move(collecting_.back().changes);
    collecting_.pop_back();

    auto group = std::make_shared<Group>(Group{std::move(done), true});
    TimePoint start = mainQueue().clock().now() + delay;
    for (auto& c : collected) {
        auto v = c.view.lock();
        if (!v) {
            continue;
        }
        // c.from was taken before the change, so clearing the old track's presentation value here
        // doesn't lose the starting point.
        cancelTracks(*v, c.property);
        Value to = model(*v);
        tracks_.push_back({c.view, c.property, c.from, to, start, duration, progress, group});
        // Shows the start at once; otherwise the new model value would be visible until the first
        // tick.
        show(*v, c.property, interpolate(c.property, c.from, to, 0));
    }
    scheduleTick();
    mainQueue().after(delay + duration, [group] {
        if (group->done) {
            group->done(group->finished);
        }
    });
}

void Animator::withoutAnimation(const std::function<void()>& changes) {
    // A count and not a flag, so the end of a nested call doesn't switch animation back on for the
    // outer one.
    ++withoutAnimation_;
    changes();
    --withoutAnimation_;
}

void Animator::scheduleTick() {
    if (!tracks_.empty()) {
        ticker_.request();
    }
}

void Animator::abandonAll() {
    while (!tracks_.empty()) {
        // Moved out first, since releasing a completion may start a run that appends to tracks_;
        // the loop then takes those as well.
        auto abandoned = std::move(tracks_);
        tracks_.clear();
    }
}

void Animator::tick() {
    TimePoint now = mainQueue().clock().now();
    for (auto it = tracks_.begin(); it != tracks_.end();) {
        auto v = it->view.lock();
        if (!v) {
            it = tracks_.erase(it);
            continue;
        }
        double span = std::chrono::duration<double>(it->duration).count();
        double elapsed = std::chrono::duration<double>(now - it->start).count();
        // During a delay elapsed is negative and clamps to 0, which holds the start; 0.1 s into
        // 0.4 s gives 0.25. Only time is clamped, so progress itself may pass 1.
        double t = span <= 0 ? 1 : std::clamp(elapsed / span, 0.0, 1.0);
        if (t >= 1) {
            show(*v, it->property, std::nullopt);
            it = tracks_.erase(it);
            continue;
        }
        show(*v, it->property, interpolate(it->property, it->from, it->to, it->progress(t)));
        ++it;
    }
    scheduleTick();
}

} // namespace platform::ui
