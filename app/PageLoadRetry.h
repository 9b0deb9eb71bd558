#pragma once

#include "platform/dispatch/Queue.h"

#include <functional>
#include <optional>

// Tries the till page again after a failed load, with pauses that double from 2 s up to a
// minute, on the main queue's clock; each second of the pause is reported for the message on
// screen, and 0 when a try starts. The try keeps the time the message promised even when the
// main queue runs late: each step is timed from the try's deadline, not from the step before.
// Lives and is called on the main thread.
class PageLoadRetry {
public:
    using Reload = std::function<void()>;
    using Tick = std::function<void(int secondsLeft)>;

    static constexpr int kFirstPause = 2;
    static constexpr int kLongestPause = 60;

    PageLoadRetry(Reload reload, Tick tick);
    ~PageLoadRetry();
    PageLoadRetry(const PageLoadRetry&) = delete;
    PageLoadRetry& operator=(const PageLoadRetry&) = delete;

    // A load failed: the countdown to the next try starts, each pause twice the one before.
    void loadFailed();
    // The page is shown: nothing is pending and the pauses start over.
    void loadSucceeded();
    // Tries at once; the countdown waits for this try's outcome.
    void retryNow();
    bool isCountingDown() const { return timer_.has_value(); }
    int secondsLeft() const { return secondsLeft_; }

private:
    void scheduleTick();
    void cancel();
    void tick();

    Reload reload_;
    Tick tick_;
    int nextPause_ = kFirstPause;
    int secondsLeft_ = 0;
    platform::TimePoint deadline_{};
    std::optional<platform::TimerId> timer_;
};
