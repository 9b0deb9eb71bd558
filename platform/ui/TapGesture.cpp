#include "platform/ui/TapGesture.h"

#include <cmath>

namespace platform::ui {

void TapGesture::touchesBegan(const Touch& t) {
    GestureRecognizer::touchesBegan(t);
    if (taps_ == 0) {
        start_ = t.windowLocation;
    }
    stateAfter(maximumTapSeconds, GestureState::Failed);
}

bool TapGesture::wandered(const Touch& t) const {
    Point p = t.windowLocation;
    return std::hypot(p.x - start_.x, p.y - start_.y) > allowableMovement;
}

void TapGesture::touchesMoved(const Touch& t) {
    GestureRecognizer::touchesMoved(t);
    if (wandered(t)) {
        stopTimer();
        setState(GestureState::Failed);
    }
}

// The host may hand over a quick drag as a press and a release with no moves between: where
// the finger lifted tells it from a tap.
void TapGesture::touchesEnded(const Touch& t) {
    GestureRecognizer::touchesEnded(t);
    stopTimer();
    if (wandered(t)) {
        setState(GestureState::Failed);
        return;
    }
    ++taps_;
    if (taps_ >= tapsRequired_) {
        setState(GestureState::Ended);
    } else {
        stateAfter(maximumTapSeconds, GestureState::Failed);
    }
}

void TapGesture::touchesCancelled(const Touch& t) {
    stopTimer();
    GestureRecognizer::touchesCancelled(t);
}

void TapGesture::reset() {
    GestureRecognizer::reset();
    taps_ = 0;
}

} // namespace platform::ui
