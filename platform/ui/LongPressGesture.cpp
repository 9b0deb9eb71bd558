#include "platform/ui/LongPressGesture.h"

#include "platform/dispatch/MainQueue.h"

#include <cmath>

namespace platform::ui {

LongPressGesture::~LongPressGesture() {
    stopTimer();
}

void LongPressGesture::touchesBegan(const Touch& t) {
    GestureRecognizer::touchesBegan(t);
    start_ = t.windowLocation;
    stopTimer();
    std::weak_ptr<GestureRecognizer> weak = weak_from_this();
    timer_ = mainQueue().after(seconds(minimumPressDuration_), [this, weak] {
        if (weak.lock() && state() == GestureState::Possible) {
            timer_.reset();
            setState(GestureState::Began);
        }
    });
}

void LongPressGesture::touchesMoved(const Touch& t) {
    GestureRecognizer::touchesMoved(t);
    if (state() == GestureState::Began || state() == GestureState::Changed) {
        setState(GestureState::Changed);
        return;
    }
    Point p = t.windowLocation;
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

void LongPressGesture::reset() {
    GestureRecognizer::reset();
    stopTimer();
}

void LongPressGesture::stopTimer() {
    if (timer_) {
        mainQueue().cancel(*timer_);
        timer_.reset();
    }
}

} // namespace platform::ui
