#include "app/PageLoadRetry.h"

#include "platform/dispatch/MainQueue.h"

#include <algorithm>

PageLoadRetry::PageLoadRetry(Reload reload, Tick tick)
    : reload_(std::move(reload)), tick_(std::move(tick)) {}

PageLoadRetry::~PageLoadRetry() {
    cancel();
}

void PageLoadRetry::loadFailed() {
    cancel();
    secondsLeft_ = nextPause_;
    nextPause_ = std::min(nextPause_ * 2, kLongestPause);
    tick_(secondsLeft_);
    scheduleTick();
}

void PageLoadRetry::loadSucceeded() {
    cancel();
    nextPause_ = kFirstPause;
}

void PageLoadRetry::retryNow() {
    cancel();
    tick_(0);
    reload_();
}

void PageLoadRetry::scheduleTick() {
    timer_ = platform::mainQueue().after(platform::seconds(1), [this] {
        timer_.reset();
        tick();
    });
}

void PageLoadRetry::cancel() {
    if (timer_) {
        platform::mainQueue().cancel(*timer_);
        timer_.reset();
    }
    secondsLeft_ = 0;
}

void PageLoadRetry::tick() {
    tick_(--secondsLeft_);
    if (secondsLeft_ > 0) {
        scheduleTick();
        return;
    }
    reload_();
}
