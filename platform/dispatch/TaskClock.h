#pragma once

#include "platform/dispatch/Clock.h"
#include "platform/dispatch/Semaphore.h"

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>

namespace platform {

// The time of worker threads that poll something and pause between passes. The app uses the
// monotonic clock; tests use SteppedTaskClock, so that a five-minute interval is run through
// without waiting for it.
class TaskClock {
public:
    virtual ~TaskClock() = default;
    virtual TimePoint now() const = 0;
    virtual void sleepFor(Duration duration) = 0;
    // Waits for a signal of the semaphore at most `timeout`; true when one was taken.
    virtual bool wait(Semaphore& semaphore, Duration timeout) = 0;

    static std::shared_ptr<TaskClock> monotonic();
};

class MonotonicTaskClock final : public TaskClock {
public:
    TimePoint now() const override { return std::chrono::steady_clock::now(); }
    void sleepFor(Duration duration) override;
    bool wait(Semaphore& semaphore, Duration timeout) override { return semaphore.wait(timeout); }
};

// Time that moves only when a test advances it. A worker that sleeps or waits blocks until the
// time reaches its deadline; advance() goes from deadline to deadline and lets every worker it
// woke run its pass and block again before it moves on.
class SteppedTaskClock final : public TaskClock {
public:
    TimePoint now() const override;
    void sleepFor(Duration duration) override;
    bool wait(Semaphore& semaphore, Duration timeout) override;

    // Waits (in real time) until `count` workers are blocked on this clock.
    bool waitForBlocked(size_t count, Duration realTimeout = std::chrono::seconds(10));
    // Moves the time forward by `duration`; false when a woken worker did not block again
    // within `realTimeout`.
    bool advance(Duration duration, Duration realTimeout = std::chrono::seconds(10));

private:
    using Ticket = unsigned long;
    Ticket block(TimePoint deadline);
    void unblock(Ticket ticket);
    bool due(Ticket ticket) const;

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    TimePoint now_{std::chrono::hours(1)};
    std::map<Ticket, TimePoint> blocked_;
    Ticket nextTicket_ = 1;
};

} // namespace platform
