#pragma once

#include "platform/dispatch/Clock.h"

#include <condition_variable>
#include <mutex>

namespace platform {

// A counting semaphore whose wait can time out.
class Semaphore {
public:
    explicit Semaphore(long initial = 0) : count_(initial) {}

    void signal() {
        std::lock_guard lock(mutex_);
        ++count_;
        changed_.notify_one();
    }
    // True when a signal was taken, false when the time ran out first.
    bool wait(Duration timeout) {
        std::unique_lock lock(mutex_);
        if (!changed_.wait_for(lock, timeout, [this] { return count_ > 0; })) {
            return false;
        }
        --count_;
        return true;
    }
    void wait() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return count_ > 0; });
        --count_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    long count_;
};

} // namespace platform
