#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace platform {

using Duration = std::chrono::steady_clock::duration;
using TimePoint = std::chrono::steady_clock::time_point;

constexpr Duration seconds(double s) {
    return std::chrono::duration_cast<Duration>(std::chrono::duration<double>(s));
}
constexpr Duration milliseconds(long long ms) {
    return std::chrono::milliseconds(ms);
}

// The time base of the main queue's timers and of animations: the monotonic clock in the app,
// a virtual clock that tests move forward so that delays are tested without sleeping.
class Clock {
public:
    virtual ~Clock() = default;
    virtual TimePoint now() const = 0;
    virtual bool isVirtual() const { return false; }
};

class MonotonicClock final : public Clock {
public:
    TimePoint now() const override { return std::chrono::steady_clock::now(); }
};

class VirtualClock final : public Clock {
public:
    using Wake = std::function<void()>;
    // True when the waiter is free to run at the given time of this clock (its deadline came, or
    // what it waits for arrived) though it has not yet woken to take itself off the list.
    using Ready = std::function<bool(TimePoint now)>;

    TimePoint now() const override {
        std::lock_guard lock(mutex_);
        return now_;
    }
    bool isVirtual() const override { return true; }
    void set(TimePoint t);

    // Threads blocked until a time of this clock (ClockSemaphore) register here: each is woken
    // when time moves, and a test counts them to know the code under test reached its wait.
    uint64_t addWaiter(Wake wake, Ready ready = {});
    void removeWaiter(uint64_t id);
    // The threads still held by their waits. One that is free to run but has not yet run (on a
    // busy machine it can lag) is not counted: a test that moved time on for it would otherwise
    // run the clock further while that thread still has work to do at the earlier time.
    size_t waiters() const;
    // Blocks until at least `count` threads have registered, at most `realTimeout` of real time.
    bool waitForWaiters(size_t count, Duration realTimeout) const;
    // A sleep on this clock then moves it forward instead of blocking, so that code which polls
    // runs through its pauses at once while its deadline waits still wait for the test.
    void setSleepsAdvance(bool advance) {
        std::lock_guard lock(mutex_);
        sleepsAdvance_ = advance;
    }
    bool sleepsAdvance() const {
        std::lock_guard lock(mutex_);
        return sleepsAdvance_;
    }

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable waitersChanged_;
    TimePoint now_{std::chrono::hours(1)};
    struct Waiter {
        Wake wake;
        Ready ready;
    };
    std::map<uint64_t, Waiter> waiters_;
    uint64_t nextWaiter_ = 1;
    bool sleepsAdvance_ = false;
};

} // namespace platform
