/*
 * Blocks threads until a time of a clock, and moves a virtual clock forward in step with them. A
 * wait on a virtual clock registers its deadline, sleeps on the semaphore's own condition variable
 * and takes itself off the list once awake; advance reads that list to choose the next time and to
 * see when the threads wait again. The lock order is semaphore first, then clock, so the clock
 * calls a waiter's callbacks only after releasing its own mutex.
 */
#include "platform/dispatch/ClockSemaphore.h"

#include <algorithm>
#include <vector>

namespace platform {

namespace {

// How long a settling step waits before it counts the waiters again: a signal that one thread
// takes from another's semaphore frees or holds a waiter without a registration to say so.
constexpr auto settlePoll = std::chrono::milliseconds(2);

} // namespace

void VirtualClock::set(TimePoint t) {
    std::vector<Wake> wakes;
    {
        std::lock_guard lock(mutex_);
        // Time only moves forward; setting the present time again wakes no one.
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

uint64_t VirtualClock::addWaiter(TimePoint deadline, Wake wake, Ready ready) {
    std::lock_guard lock(mutex_);
    uint64_t id = nextWaiter_++;
    waiters_[id] = {deadline, std::move(wake), std::move(ready)};
    waitersChanged_.notify_all();
    return id;
}

void VirtualClock::removeWaiter(uint64_t id) {
    std::lock_guard lock(mutex_);
    waiters_.erase(id);
    waitersChanged_.notify_all();
}

// The registered count comes from the first look and the held count from the last, so a waiter
// that leaves in between makes held the smaller one, and settle looks again.
VirtualClock::Census VirtualClock::census() const {
    struct Entry {
        uint64_t id;
        TimePoint deadline;
        Ready ready;
    };
    std::vector<Entry> waiting;
    TimePoint now;
    {
        std::lock_guard lock(mutex_);
        now = now_;
        for (const auto& [id, waiter] : waiters_) {
            waiting.push_back({id, waiter.deadline, waiter.ready});
        }
    }
    Census census;
    census.registered = waiting.size();
    std::vector<uint64_t> held;
    // Outside the clock's lock: a waiter's check takes its own lock, which it holds while it
    // registers with the clock.
    for (const auto& entry : waiting) {
        census.earliest = std::min(census.earliest.value_or(entry.deadline), entry.deadline);
        // At time 10, a waiter with deadline 10 is free to run, while one with deadline 15 is held
        // unless its signal has come.
        if (now < entry.deadline && !(entry.ready && entry.ready())) {
            held.push_back(entry.id);
        }
    }
    // One that took its signal meanwhile has left the list first and runs: it is not held.
    std::lock_guard lock(mutex_);
    census.held = static_cast<size_t>(
        std::count_if(held.begin(), held.end(), [&](uint64_t id) { return waiters_.count(id); }));
    return census;
}

size_t VirtualClock::waiters() const {
    return census().held;
}

bool VirtualClock::waitForWaiters(size_t count, Duration realTimeout) const {
    // Counts every registration, also a thread whose deadline has come but which has not yet left
    // the list; waiters() leaves that one out.
    std::unique_lock lock(mutex_);
    return waitersChanged_.wait_for(lock, realTimeout, [&] { return waiters_.size() >= count; });
}

bool VirtualClock::settle(size_t threads, Duration realTimeout) const {
    const auto realEnd = std::chrono::steady_clock::now() + realTimeout;
    for (;;) {
        const Census now = census();
        // The equality alone would also hold for an empty list, while the freed threads are still
        // running; the first test rules that out.
        if (now.registered >= threads && now.held == now.registered) {
            return true;
        }
        if (std::chrono::steady_clock::now() >= realEnd) {
            return false;
        }
        std::unique_lock lock(mutex_);
        waitersChanged_.wait_for(lock, settlePoll);
    }
}

// For example, from time 0 with d = 5 and a thread that sleeps 2 at a time, the clock stops at 2
// and 4; the next deadline, 6, is past the target, so it ends at 5. On failure it stays at the
// step it had reached.
bool VirtualClock::advance(Duration d, Duration realTimeout) {
    const TimePoint target = now() + d;
    for (;;) {
        const Census waiting = census();
        if (!waiting.earliest || *waiting.earliest > target) {
            set(target);
            return true;
        }
        set(*waiting.earliest);
        if (!settle(waiting.registered, realTimeout)) {
            return false;
        }
    }
}

void ClockSemaphore::signal() {
    std::lock_guard lock(state_->mutex);
    ++state_->count;
    // Wakes all, since a thread in sleepUntil may share the condition variable and ignores
    // signals.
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
        // Also wakes the other waiters on this clock; a deadline already past changes nothing.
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
        // Registers with the semaphore's mutex held: if the clock moves right now, the wake call
        // has to wait for that mutex until this thread is asleep, so the wake is not lost.
        uint64_t id = virtualClock->addWaiter(
            deadline,
            [state = state_] {
                std::lock_guard wakeLock(state->mutex);
                state->changed.notify_all();
            },
            [state = state_, takeSignal] {
                std::lock_guard readyLock(state->mutex);
                return takeSignal && state->count > 0;
            });
        s.changed.wait(lock, [&] { return ready() || virtualClock->now() >= deadline; });
        // Leaves the list before the count goes down, all under the semaphore's mutex; the second
        // look in census relies on this order.
        virtualClock->removeWaiter(id);
    }
    // Looks at the signal and not the time, so when both have come the signal is taken and the
    // result is true.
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
