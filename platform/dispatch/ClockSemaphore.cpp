#include "platform/dispatch/ClockSemaphore.h"

#include <vector>

namespace platform {

void VirtualClock::set(TimePoint t) {
    std::vector<Wake> wakes;
    {
        std::lock_guard lock(mutex_);
        if (t <= now_) {
            return;
        }
        now_ = t;
        for (const auto& [id, waiter] : waiters_) {
            wakes.push_back(waiter.wake);
        }
    }
    for (const auto& wake : wakes) {
        wake();
    }
}

uint64_t VirtualClock::addWaiter(Wake wake, Ready ready) {
    std::lock_guard lock(mutex_);
    uint64_t id = nextWaiter_++;
    waiters_[id] = {std::move(wake), std::move(ready)};
    waitersChanged_.notify_all();
    return id;
}

void VirtualClock::removeWaiter(uint64_t id) {
    std::lock_guard lock(mutex_);
    waiters_.erase(id);
    waitersChanged_.notify_all();
}

size_t VirtualClock::waiters() const {
    std::vector<Ready> checks;
    TimePoint now;
    size_t held = 0;
    {
        std::lock_guard lock(mutex_);
        now = now_;
        for (const auto& [id, waiter] : waiters_) {
            if (waiter.ready) {
                checks.push_back(waiter.ready);
            } else {
                ++held;
            }
        }
    }
    // Outside the clock's lock: a waiter's check takes its own lock, which it holds while it
    // registers with the clock.
    for (const auto& ready : checks) {
        held += ready(now) ? 0 : 1;
    }
    return held;
}

bool VirtualClock::waitForWaiters(size_t count, Duration realTimeout) const {
    std::unique_lock lock(mutex_);
    return waitersChanged_.wait_for(lock, realTimeout, [&] { return waiters_.size() >= count; });
}

void ClockSemaphore::signal() {
    std::lock_guard lock(state_->mutex);
    ++state_->count;
    state_->changed.notify_all();
}

void ClockSemaphore::reset() {
    std::lock_guard lock(state_->mutex);
    state_->count = 0;
}

bool ClockSemaphore::waitUntil(TimePoint deadline) {
    return wait(deadline, true);
}

void ClockSemaphore::sleepUntil(TimePoint deadline) {
    auto* virtualClock = dynamic_cast<VirtualClock*>(clock_.get());
    if (virtualClock && virtualClock->sleepsAdvance()) {
        virtualClock->set(deadline);
        return;
    }
    wait(deadline, false);
}

bool ClockSemaphore::wait(TimePoint deadline, bool takeSignal) {
    State& s = *state_;
    auto ready = [&] {
        return takeSignal && s.count > 0;
    };
    auto* virtualClock = dynamic_cast<VirtualClock*>(clock_.get());
    std::unique_lock lock(s.mutex);
    if (!virtualClock) {
        // Monotonic time points are the steady clock's own.
        s.changed.wait_until(lock, deadline, ready);
    } else {
        uint64_t id = virtualClock->addWaiter(
            [state = state_] {
                std::lock_guard wakeLock(state->mutex);
                state->changed.notify_all();
            },
            [state = state_, deadline, takeSignal](TimePoint now) {
                std::lock_guard readyLock(state->mutex);
                return now >= deadline || (takeSignal && state->count > 0);
            });
        s.changed.wait(lock, [&] { return ready() || virtualClock->now() >= deadline; });
        virtualClock->removeWaiter(id);
    }
    if (!ready()) {
        return false;
    }
    --s.count;
    return true;
}

void sleepOn(const std::shared_ptr<Clock>& clock, Duration d) {
    ClockSemaphore never(clock);
    never.sleepUntil(clock->now() + d);
}

} // namespace platform
