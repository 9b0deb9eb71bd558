#pragma once

#include "platform/dispatch/Clock.h"

#include <atomic>
#include <memory>

namespace platform {

// Runs the main queue on the GTK main loop of the calling thread: posted tasks run from an
// idle callback, timers from a time-out armed for the queue's next deadline. Posting from any
// thread wakes the loop. With a virtual clock (tests of real windows) timers wait for the test
// to move the clock and call runDue(); only tasks and timers already due run by themselves.
class MainLoopDriver {
public:
    explicit MainLoopDriver(std::shared_ptr<Clock> clock = std::make_shared<MonotonicClock>());
    ~MainLoopDriver();
    MainLoopDriver(const MainLoopDriver&) = delete;
    MainLoopDriver& operator=(const MainLoopDriver&) = delete;

    // Runs what is due now: after a test moved a virtual clock.
    void runDue() { runQueue(); }

private:
    static int onIdle(void* self);
    static int onTimer(void* self);
    void schedule();
    void runQueue();

    std::atomic<bool> idlePending_{false};
    unsigned timerSource_ = 0;
    unsigned idleSource_ = 0;
};

} // namespace platform
