/*
 * The behaviour shared by all recognizers: touch location, failure requirements, one timer and the
 * state. Subclasses move the state through setState(), which hands the change to the arena; the
 * arena then decides whether fireActions() runs. A recognizer outside an arena changes state
 * without firing anything.
 */
#include "platform/ui/GestureRecognizer.h"

#include "platform/dispatch/MainQueue.h"
#include "platform/ui/GestureArena.h"
#include "platform/ui/View.h"

#include <algorithm>

namespace platform::ui {

GestureRecognizer::GestureRecognizer(Action action) {
    // An empty std::function throws when called, so it is never stored.
    if (action) {
        actions_.push_back(std::move(action));
    }
}

// The arena holds the recognizers it plays with, so none goes away while it is in there.
GestureRecognizer::~GestureRecognizer() {
    stopTimer();
}

void GestureRecognizer::addTarget(Action action) {
    if (action) {
        actions_.push_back(std::move(action));
    }
}

void GestureRecognizer::setEnabled(bool e) {
    enabled_ = e;
    // A gesture under way is cancelled, while an undecided one in play fails, which frees any
    // recognizer waiting on it.
    if (!e && (state_ == GestureState::Began || state_ == GestureState::Changed)) {
        setState(GestureState::Cancelled);
    } else if (!e && state_ == GestureState::Possible && arena_) {
        setState(GestureState::Failed);
    }
}

void GestureRecognizer::requireToFail(const Ptr& other) {
    if (other && other.get() != this) {
        mustFail_.push_back(other);
    }
}

bool GestureRecognizer::requiresToFail(const GestureRecognizer& other) const {
    return std::any_of(mustFail_.begin(), mustFail_.end(),
                       [&](auto& w) { return w.lock().get() == &other; });
}

Point GestureRecognizer::locationIn(const View* view) const {
    return Touch{TouchPhase::Moved, lastLocation_}.locationIn(view);
}

void GestureRecognizer::touchesBegan(const Touch& t) {
    lastLocation_ = t.windowLocation;
}

void GestureRecognizer::touchesMoved(const Touch& t) {
    lastLocation_ = t.windowLocation;
}

void GestureRecognizer::touchesEnded(const Touch& t) {
    lastLocation_ = t.windowLocation;
}

void GestureRecognizer::touchesCancelled(const Touch&) {
    if (state_ == GestureState::Began || state_ == GestureState::Changed) {
        setState(GestureState::Cancelled);
    } else if (state_ == GestureState::Possible) {
        setState(GestureState::Failed);
    }
}

void GestureRecognizer::reset() {
    stopTimer();
    // Bypasses setState(), so going back to Possible is not reported to the arena.
    state_ = GestureState::Possible;
}

void GestureRecognizer::stateAfter(double s, GestureState next) {
    stopTimer();
    timer_ = mainQueue().after(seconds(s), [this, next] {
        // The timer has fired, so its id is dropped before setState(), which may lead to reset()
        // and stopTimer(). Capturing `this` relies on the destructor stopping the timer.
        timer_.reset();
        if (state_ == GestureState::Possible) {
            setState(next);
        }
    });
}

void GestureRecognizer::stopTimer() {
    if (timer_) {
        mainQueue().cancel(*timer_);
        timer_.reset();
    }
}

void GestureRecognizer::setState(GestureState s) {
    GestureState from = state_;
    // Stored before the arena is told, because stateChanged() reads the new state from here and
    // gets only the old one as an argument.
    state_ = s;
    if (arena_) {
        arena_->stateChanged(*this, from);
    }
}

TimePoint GestureRecognizer::now() {
    return mainQueue().clock().now();
}

void GestureRecognizer::fireActions() {
    auto keep = weak_from_this().lock();
    // An action may add targets or drop the last outside reference, hence the copied list and the
    // reference held above.
    for (auto& action : std::vector<Action>(actions_)) {
        action(*this);
    }
}

} // namespace platform::ui
