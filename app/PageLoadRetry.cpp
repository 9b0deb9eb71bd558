/*
 * Runs a chain of one-shot timers that counts down to a deadline and then reloads. A failure
 * starts the chain, and a success or a manual try cancels it.
 */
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
    deadline_ = platform::mainQueue().clock().now() + platform::seconds(nextPause_);
    // Doubled for the next failure, after this one's deadline is set: 2, 4, 8, 16, 32, then 60.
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

// The next whole second of the countdown, however late this step ran.
void PageLoadRetry::scheduleTick() {
    auto& queue = platform::mainQueue();
    // With 5 seconds left this aims at 4 seconds before the deadline; a step 0.3 s late waits 0.7
    // s.
    platform::Duration wait = deadline_ - platform::seconds(secondsLeft_ - 1) - queue.clock().now();
    timer_ = queue.after(std::max(wait, platform::Duration::zero()), [this] {
        // Cleared first, as this timer has already fired and tick may set a new one.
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
    platform::Duration left = deadline_ - platform::mainQueue().clock().now();
    // Rounded up, so 3.2 s left shows as 4, and 0 comes only at the deadline.
    secondsLeft_ = std::max(0, int(std::chrono::ceil<std::chrono::seconds>(left).count()));
    tick_(secondsLeft_);
    if (secondsLeft_ > 0) {
        scheduleTick();
        return;
    }
    reload_();
}
