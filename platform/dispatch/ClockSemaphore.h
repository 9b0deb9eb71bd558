#pragma once

#include "platform/dispatch/Clock.h"

#include <condition_variable>
#include <memory>
#include <mutex>

namespace platform {

// A counting semaphore whose waits end at a deadline of a clock: the monotonic clock in the
// app; in tests the virtual clock, so that a thread blocked in a port's time-out wakes only when
// the test moves time forward.
class ClockSemaphore {
public:
    explicit ClockSemaphore(std::shared_ptr<Clock> clock)
        : clock_(std::move(clock)), state_(std::make_shared<State>()) {}

    void signal();
    // Drops every signal that no one has waited for; a signal given after it returns is kept.
    void reset();
    // True when a signal was taken, false when the deadline came first.
    bool waitUntil(TimePoint deadline);
    // Blocks the calling thread until `deadline` of the clock.
    void sleepUntil(TimePoint deadline);

    Clock& clock() const { return *clock_; }

private:
    // Shared with the virtual clock's wake call, which may run after the semaphore is gone.
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        long count = 0;
    };
    bool wait(TimePoint deadline, bool takeSignal);

    std::shared_ptr<Clock> clock_;
    std::shared_ptr<State> state_;
};

// Sleeps on a clock, as the ports' polling loops do.
void sleepOn(const std::shared_ptr<Clock>& clock, Duration d);

} // namespace platform
