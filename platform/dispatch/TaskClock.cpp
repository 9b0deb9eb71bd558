/*
 * Gives workers a clock to sleep on: the monotonic one sleeps in real time, the stepped one until
 * a test moves its time. On the stepped clock a worker files its deadline under a ticket, blocks,
 * and takes the ticket off when it is done; advance goes from one filed deadline to the next and
 * waits for the workers to block again.
 */
#include "platform/dispatch/TaskClock.h"

#include <algorithm>
#include <thread>

namespace platform {

namespace {

// How often a blocked worker on the stepped clock looks at its semaphore again.
constexpr auto semaphorePoll = std::chrono::milliseconds(2);

} // namespace

std::shared_ptr<TaskClock> TaskClock::monotonic() {
    static auto clock = std::make_shared<MonotonicTaskClock>();
    return clock;
}

void MonotonicTaskClock::sleepFor(Duration duration) {
    std::this_thread::sleep_for(duration);
}

TimePoint SteppedTaskClock::now() const {
    std::lock_guard lock(mutex_);
    return now_;
}

SteppedTaskClock::Ticket SteppedTaskClock::block(TimePoint deadline) {
    std::lock_guard lock(mutex_);
    Ticket ticket = nextTicket_++;
    blocked_[ticket] = deadline;
    changed_.notify_all();
    return ticket;
}

void SteppedTaskClock::unblock(Ticket ticket) {
    std::lock_guard lock(mutex_);
    blocked_.erase(ticket);
    changed_.notify_all();
}

// The caller must hold mutex_, and the ticket must still be filed, since at() throws for one that
// is not.
bool SteppedTaskClock::due(Ticket ticket) const {
    return now_ >= blocked_.at(ticket);
}

void SteppedTaskClock::sleepFor(Duration duration) {
    Ticket ticket = block(now() + duration);
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return due(ticket); });
    }
    unblock(ticket);
}

bool SteppedTaskClock::wait(Semaphore& semaphore, Duration timeout) {
    Ticket ticket = block(now() + timeout);
    bool signalled = false;
    for (;;) {
        // Tried before the deadline in each pass, so a signal already given is taken even with a
        // zero timeout.
        if (semaphore.wait(Duration::zero())) {
            signalled = true;
            break;
        }
        std::unique_lock lock(mutex_);
        if (changed_.wait_for(lock, semaphorePoll, [&] { return due(ticket); })) {
            break;
        }
    }
    unblock(ticket);
    return signalled;
}

bool SteppedTaskClock::waitForBlocked(size_t count, Duration realTimeout) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, realTimeout, [&] { return blocked_.size() >= count; });
}

bool SteppedTaskClock::advance(Duration duration, Duration realTimeout) {
    std::unique_lock lock(mutex_);
    const TimePoint target = now_ + duration;
    for (;;) {
        auto earliest = std::min_element(blocked_.begin(), blocked_.end(),
                                         [](auto& a, auto& b) { return a.second < b.second; });
        if (earliest == blocked_.end() || earliest->second > target) {
            now_ = target;
            changed_.notify_all();
            return true;
        }
        const size_t workers = blocked_.size();
        // A worker reads the time and files its deadline under separate locks, so the deadline may
        // be past already; max keeps the clock from going back.
        now_ = std::max(now_, earliest->second);
        changed_.notify_all();
        // With deadlines 3 and 5, time goes to 3 and the first worker has to file a later one, say
        // 6, before the clock moves to 5. A worker that ends instead leaves the number short, and
        // the step times out.
        bool settled = changed_.wait_for(lock, realTimeout, [&] {
            return blocked_.size() >= workers &&
                   std::all_of(blocked_.begin(), blocked_.end(),
                               [&](auto& entry) { return entry.second > now_; });
        });
        if (!settled) {
            return false;
        }
    }
}

} // namespace platform
