/*
 * Keeps posted tasks in arrival order and timers in deadline order behind one mutex, and hands
 * them out one at a time to whoever runs them. New work sets woken_ under that lock, so a runner
 * that finds nothing ready and then waits does not miss a task added in between. Tasks are
 * returned to the caller, so none of them runs with the lock held.
 */
#include "platform/dispatch/TaskQueueCore.h"

namespace platform {

TimerId TaskQueueCore::addTimer(TimePoint deadline, Task task) {
    std::lock_guard lock(mutex_);
    TimerId id = nextId_++;
    // The id is part of the key, so timers with equal deadlines stay distinct and run in the order
    // they were added.
    timers_.emplace(std::make_pair(deadline, id), std::move(task));
    deadlines_.emplace(id, deadline);
    woken_ = true;
    changed_.notify_all();
    return id;
}

void TaskQueueCore::cancel(TimerId id) {
    std::lock_guard lock(mutex_);
    auto it = deadlines_.find(id);
    if (it == deadlines_.end()) {
        return;
    }
    timers_.erase(std::make_pair(it->second, id));
    deadlines_.erase(it);
}

void TaskQueueCore::post(Task task) {
    std::lock_guard lock(mutex_);
    posted_.push_back(std::move(task));
    woken_ = true;
    changed_.notify_all();
}

std::optional<Task> TaskQueueCore::takeReady(TimePoint now) {
    std::lock_guard lock(mutex_);
    if (!posted_.empty()) {
        Task t = std::move(posted_.front());
        posted_.pop_front();
        return t;
    }
    if (!timers_.empty() && timers_.begin()->first.first <= now) {
        // The map's elements can only be moved from once extracted. The id must leave deadlines_
        // too, or hasTimer() would still report it.
        auto node = timers_.extract(timers_.begin());
        deadlines_.erase(node.key().second);
        return std::move(node.mapped());
    }
    return std::nullopt;
}

bool TaskQueueCore::hasTimer(TimerId id) const {
    std::lock_guard lock(mutex_);
    return deadlines_.contains(id);
}

std::optional<TimePoint> TaskQueueCore::nextDeadline() const {
    std::lock_guard lock(mutex_);
    if (timers_.empty()) {
        return std::nullopt;
    }
    return timers_.begin()->first.first;
}

bool TaskQueueCore::hasPosted() const {
    std::lock_guard lock(mutex_);
    return !posted_.empty();
}

void TaskQueueCore::waitUntil(TimePoint realUntil) {
    std::unique_lock lock(mutex_);
    // woken_ stays set until a wait consumes it, so a post made before this call ends the wait at
    // once. stopping_ is never reset: after stop() no wait blocks.
    changed_.wait_until(lock, realUntil, [this] { return woken_ || stopping_; });
    woken_ = false;
}

void TaskQueueCore::wake() {
    std::lock_guard lock(mutex_);
    woken_ = true;
    changed_.notify_all();
}

bool TaskQueueCore::stopping() const {
    std::lock_guard lock(mutex_);
    return stopping_;
}

void TaskQueueCore::stop() {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    changed_.notify_all();
}

void TaskQueueCore::clear() {
    std::deque<Task> posted;
    std::map<std::pair<TimePoint, TimerId>, Task> timers;
    {
        std::lock_guard lock(mutex_);
        posted.swap(posted_);
        timers.swap(timers_);
        deadlines_.clear();
    }
    // The tasks go outside the lock: what they hold may reach this queue as it goes (a view
    // cancelling its timer, say).
}

} // namespace platform
