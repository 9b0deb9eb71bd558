#pragma once

#include "platform/dispatch/Queue.h"

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

namespace platform {

// The bookkeeping shared by every queue kind: posted tasks and timers under one lock, with a
// condition that wakes whoever runs them.
class TaskQueueCore {
public:
    TimerId addTimer(TimePoint deadline, Task task);
    void cancel(TimerId id);
    void post(Task task);

    // Takes the next runnable task: a posted one first, else a timer due at `now`.
    std::optional<Task> takeReady(TimePoint now);
    std::optional<TimePoint> nextDeadline() const;
    // Whether the timer is still waiting (not run, cancelled or cleared away).
    bool hasTimer(TimerId id) const;
    bool hasPosted() const;
    // Waits until something is posted or a timer may be due, at most until `until`.
    void waitUntil(TimePoint realUntil);

    void wake();
    bool stopping() const;
    void stop();
    // Drops every posted task and timer (a test starting afresh).
    void clear();

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Task> posted_;
    std::map<std::pair<TimePoint, TimerId>, Task> timers_;
    std::map<TimerId, TimePoint> deadlines_;
    TimerId nextId_ = 1;
    bool stopping_ = false;
    bool woken_ = false;
};

} // namespace platform
