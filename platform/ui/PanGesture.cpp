/*
 * Follows a touch in window coordinates and takes the recognizer from Possible through Began and
 * Changed to Ended, or to Failed when the finger never went far enough. Touch down, moves and
 * release each update the current point and add a timed sample. Translation is read from the start
 * and current points, velocity from the oldest and newest samples kept, and both are converted to
 * a view's axes only when asked for.
 */
#include "platform/ui/PanGesture.h"

#include "platform/ui/View.h"

#include <chrono>
#include <cmath>

namespace platform::ui {

namespace {

// The velocity is taken over the moves of this last stretch of time.
constexpr Duration velocityWindow = std::chrono::milliseconds(100);

// Both points are converted before the subtraction, so the view's own origin cancels out and only
// the movement is left.
Point inAxesOf(const View* view, Point from, Point to) {
    Touch a{TouchPhase::Moved, from};
    Touch b{TouchPhase::Moved, to};
    Point pa = a.locationIn(view);
    Point pb = b.locationIn(view);
    return {pb.x - pa.x, pb.y - pa.y};
}

} // namespace

Point PanGesture::translationIn(const View* view) const {
    return inAxesOf(view, start_, current_);
}

void PanGesture::setTranslation(Point translation, const View* view) {
    Point now = inAxesOf(view, start_, current_);
    // Shifts the start so that the next reading gives `translation`. In window axes, with the
    // start at 10 and the finger at 50, setting 0 moves the start to 50.
    start_ = {start_.x + now.x - translation.x, start_.y + now.y - translation.y};
}

Point PanGesture::velocityIn(const View* view) const {
    if (samples_.size() < 2) {
        return {};
    }
    const Sample& first = samples_.front();
    const Sample& last = samples_.back();
    double dt = std::chrono::duration<double>(last.time - first.time).count();
    if (dt <= 0) {
        return {};
    }
    Point d = inAxesOf(view, first.location, last.location);
    return {d.x / dt, d.y / dt};
}

void PanGesture::touchesBegan(const Touch& t) {
    GestureRecognizer::touchesBegan(t);
    start_ = current_ = t.windowLocation;
    samples_.clear();
    record(t.windowLocation);
}

void PanGesture::touchesMoved(const Touch& t) {
    GestureRecognizer::touchesMoved(t);
    current_ = t.windowLocation;
    record(current_);
    if (state() == GestureState::Possible) {
        if (farEnough()) {
            setState(GestureState::Began);
        }
    } else if (state() == GestureState::Began || state() == GestureState::Changed) {
        setState(GestureState::Changed);
    }
}

void PanGesture::touchesEnded(const Touch& t) {
    GestureRecognizer::touchesEnded(t);
    current_ = t.windowLocation;
    record(current_);
    // A drag whose moves the host folded into the release still counts.
    if (state() == GestureState::Possible && farEnough()) {
        // The state is read again below, so this drag passes through Began and finishes as Ended
        // instead of Failed.
        setState(GestureState::Began);
    }
    bool running = state() == GestureState::Began || state() == GestureState::Changed;
    setState(running ? GestureState::Ended : GestureState::Failed);
}

bool PanGesture::farEnough() const {
    return std::hypot(current_.x - start_.x, current_.y - start_.y) >= minimumDistance;
}

void PanGesture::touchesCancelled(const Touch& t) {
    GestureRecognizer::touchesCancelled(t);
}

void PanGesture::reset() {
    GestureRecognizer::reset();
    samples_.clear();
}

void PanGesture::record(Point location) {
    TimePoint t = now();
    samples_.push_back({t, location});
    // At least two samples stay however old they are, because velocityIn needs a pair. With
    // samples at 0, 50 and 120 ms, the first is dropped at 120 and the speed is taken over the
    // last 70 ms.
    while (samples_.size() > 2 && t - samples_.front().time > velocityWindow) {
        samples_.pop_front();
    }
}

} // namespace platform::ui
