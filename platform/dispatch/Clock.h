#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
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
    // True when what the waiter waits for arrived before its deadline, though it has not yet
    // woken to take itself off the list.
    using Ready = std::function<bool()>;

    TimePoint now() const override {
        std::lock_guard lock(mutex_);
        return now_;
    }
    bool isVirtual() const override { return true; }
    void set(TimePoint t);

    // Threads blocked until a time of this clock (ClockSemaphore) register here with their
    // deadline: each is woken when time moves, and a test counts them to know the code under
    // test reached its wait.
    uint64_t addWaiter(TimePoint deadline, Wake wake, Ready ready = {});
    void removeWaiter(uint64_t id);
    // The threads still held by their waits. One that is free to run but has not yet run (on a
    // busy machine it can lag) is not counted: a test that moved time on for it would otherwise
    // run the clock further while that thread still has work to do at the earlier time.
    size_t waiters() const;
    // Blocks until at least `count` threads have registered, at most `realTimeout` of real time.
    bool waitForWaiters(size_t count, Duration realTimeout) const;
    // Moves the time forward by `d` from one waiter's deadline to the next. At each, the threads
    // it frees run until they wait on the clock again before time moves on, so that a worker
    // which polls runs every pass it would have run in that time, each at its own time. False
    // when, after a step, the threads did not all wait again within `realTimeout`.
    bool advance(Duration d, Duration realTimeout = std::chrono::seconds(10));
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
    // The registered threads at one moment: how many, how many of them are still held, and the
    // earliest deadline among them.
    struct Census {
        size_t registered = 0;
        size_t held = 0;
        std::optional<TimePoint> earliest;
    };
    Census census() const;
    // Waits until at least `threads` threads are registered and none of them is free to run.
    bool settle(size_t threads, Duration realTimeout) const;

    mutable std::mutex mutex_;
    mutable std::condition_variable waitersChanged_;
    TimePoint now_{std::chrono::hours(1)};
    struct Waiter {
        TimePoint deadline;
        Wake wake;
        Ready ready;
    };
    std::map<uint64_t, Waiter> waiters_;
    uint64_t nextWaiter_ = 1;
    bool sleepsAdvance_ = false;
};

} // namespace platform
