#pragma once

#include <atomic>

namespace platform {

// Runs the main queue on the GTK main loop of the calling thread: posted tasks run from an
// idle callback, timers from a time-out armed for the queue's next deadline. Posting from any
// thread wakes the loop.
class MainLoopDriver {
public:
    MainLoopDriver();
    ~MainLoopDriver();
    MainLoopDriver(const MainLoopDriver&) = delete;
    MainLoopDriver& operator=(const MainLoopDriver&) = delete;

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
