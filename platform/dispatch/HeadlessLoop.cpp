/*
 * Takes over the process's one main queue while a loop lives and runs its tasks on the calling
 * thread. The constructor empties the queue and gives it a clock and a wake call; the destructor
 * empties it again and puts a monotonic clock back. A second loop alive at the same time would
 * replace the first one's clock.
 */
#include "platform/dispatch/HeadlessLoop.h"

#include <algorithm>

namespace platform {

HeadlessLoop::HeadlessLoop(Time time) {
    if (time == Time::Virtual) {
        virtual_ = std::make_shared<VirtualClock>();
        clock_ = virtual_;
    } else {
        clock_ = std::make_shared<MonotonicClock>();
    }
    MainQueue& q = mainQueue();
    q.core().clear();
    q.setClock(clock_);
    q.setWakeHandler([&q] { q.core().wake(); });
    q.bindToCurrentThread();
}

HeadlessLoop::~HeadlessLoop() {
    MainQueue& q = mainQueue();
    q.setWakeHandler({});
    q.core().clear();
    q.setClock(std::make_shared<MonotonicClock>());
}

void HeadlessLoop::runPending() {
    mainQueue().drain();
}

void HeadlessLoop::advance(Duration d) {
    MainQueue& q = mainQueue();
    if (!virtual_) {
        TimePoint end = clock_->now() + d;
        runUntil([&] { return clock_->now() >= end; }, d + std::chrono::seconds(1));
        return;
    }
    TimePoint end = virtual_->now() + d;
    q.drain();
    // Asks for the deadline anew after each drain, as a timer may add another: with d = 5 s, a
    // timer at 2 s that adds one 2 s later has both run, at 2 and 4.
    for (auto next = q.nextDeadline(); next && *next <= end; next = q.nextDeadline()) {
        virtual_->set(*next);
        q.drain();
    }
    virtual_->set(end);
    q.drain();
}

bool HeadlessLoop::runUntil(const std::function<bool()>& done, Duration realTimeout) {
    MainQueue& q = mainQueue();
    auto realEnd = std::chrono::steady_clock::now() + realTimeout;
    for (;;) {
        q.drain();
        if (done()) {
            return true;
        }
        auto realNow = std::chrono::steady_clock::now();
        if (realNow >= realEnd) {
            return false;
        }
        // Waits 20 ms at most, so that done is checked again even when it changes without a post.
        auto wakeAt = std::min(realEnd, realNow + std::chrono::milliseconds(20));
        if (!virtual_) {
            if (auto next = q.nextDeadline()) {
                wakeAt = std::min(wakeAt, *next);
            }
        }
        q.core().waitUntil(wakeAt);
    }
}

} // namespace platform
