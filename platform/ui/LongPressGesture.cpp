/*
 * Recognises a press held in place: the first touch starts a timer towards Began, and wandering,
 * lifting or cancelling stops it.
 */
#include "platform/ui/LongPressGesture.h"

#include <cmath>

namespace platform::ui {

void LongPressGesture::touchesBegan(const Touch& t) {
    GestureRecognizer::touchesBegan(t);
    start_ = t.windowLocation;
    stateAfter(minimumPressDuration_, GestureState::Began);
}

void LongPressGesture::touchesMoved(const Touch& t) {
    GestureRecognizer::touchesMoved(t);
    // Once the press has begun, distance no longer matters.
    if (state() == GestureState::Began || state() == GestureState::Changed) {
        setState(GestureState::Changed);
        return;
    }
    Point p = t.windowLocation;
    // Straight-line distance from the first touch: 6 across and 8 down is 10, still within the
    // default.
    if (std::hypot(p.x - start_.x, p.y - start_.y) > allowableMovement_) {
        stopTimer();
        setState(GestureState::Failed);
    }
}

void LongPressGesture::touchesEnded(const Touch& t) {
    GestureRecognizer::touchesEnded(t);
    stopTimer();
    bool running = state() == GestureState::Began || state() == GestureState::Changed;
    setState(running ? GestureState::Ended : GestureState::Failed);
}

void LongPressGesture::touchesCancelled(const Touch& t) {
    stopTimer();
    GestureRecognizer::touchesCancelled(t);
}

} // namespace platform::ui
