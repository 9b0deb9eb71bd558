#include "platform/ui/TapGesture.h"

#include "platform/dispatch/MainQueue.h"

#include <cmath>

namespace platform::ui {

TapGesture::~TapGesture() {
    stopTimer();
}

void TapGesture::touchesBegan(const Touch& t) {
    GestureRecognizer::touchesBegan(t);
    if (taps_ == 0) {
        start_ = t.windowLocation;
    }
    failAfter(maximumTapSeconds);
}

void TapGesture::touchesMoved(const Touch& t) {
    GestureRecognizer::touchesMoved(t);
    Point p = t.windowLocation;
    if (std::hypot(p.x - start_.x, p.y - start_.y) > allowableMovement) {
        stopTimer();
        setState(GestureState::Failed);
    }
}

void TapGesture::touchesEnded(const Touch& t) {
    GestureRecognizer::touchesEnded(t);
    stopTimer();
    ++taps_;
    if (taps_ >= tapsRequired_) {
        setState(GestureState::Ended);
    } else {
        failAfter(maximumTapSeconds);
    }
}

void TapGesture::touchesCancelled(const Touch& t) {
    stopTimer();
    GestureRecognizer::touchesCancelled(t);
}

void TapGesture::reset() {
    GestureRecognizer::reset();
    stopTimer();
    taps_ = 0;
}

void TapGesture::failAfter(double s) {
    stopTimer();
    std::weak_ptr<GestureRecognizer> weak = weak_from_this();
    timer_ = mainQueue().after(seconds(s), [this, weak] {
        if (weak.lock() && state() == GestureState::Possible) {
            timer_.reset();
            setState(GestureState::Failed);
        }
    });
}

void TapGesture::stopTimer() {
    if (timer_) {
        mainQueue().cancel(*timer_);
        timer_.reset();
    }
}

} // namespace platform::ui
