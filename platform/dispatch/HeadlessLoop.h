#pragma once

#include "platform/dispatch/Clock.h"
#include "platform/dispatch/MainQueue.h"

#include <functional>
#include <memory>

namespace platform {

// Drives the main queue in tests, on the calling thread. With virtual time the main queue's
// timers fire only when the test advances the clock, so a 5 s time-out is tested without
// waiting; with real time they fire at their monotonic deadline.
class HeadlessLoop {
public:
    enum class Time { Virtual, Real };

    explicit HeadlessLoop(Time time = Time::Virtual);
    ~HeadlessLoop();
    HeadlessLoop(const HeadlessLoop&) = delete;
    HeadlessLoop& operator=(const HeadlessLoop&) = delete;

    // Runs what is ready now, including what that posts.
    void runPending();
    // Virtual time: moves the clock forward by `d`, running timers in deadline order at their
    // own time. Real time: runs the loop for `d`.
    void advance(Duration d);
    // Runs the loop until `done` holds or `realTimeout` of wall time has passed; also takes
    // tasks that worker threads post meanwhile. Virtual time does not move.
    bool runUntil(const std::function<bool()>& done,
                  Duration realTimeout = std::chrono::seconds(10));

    TimePoint now() const { return clock_->now(); }
    // The virtual clock, for code under test that blocks its own thread on it; none in real time.
    std::shared_ptr<VirtualClock> virtualClock() const { return virtual_; }

private:
    std::shared_ptr<Clock> clock_;
    std::shared_ptr<VirtualClock> virtual_;
};

} // namespace platform
