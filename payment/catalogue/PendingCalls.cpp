/*
 * Keeps a count under a mutex; the leave() that brings it to zero wakes the waiters, and one with
 * nothing pending is ignored.
 */
#include "payment/catalogue/PendingCalls.h"

namespace payment::catalogue {

void PendingCalls::enter() {
    std::lock_guard lock(mutex_);
    ++pending_;
}

void PendingCalls::leave() {
    std::lock_guard lock(mutex_);
    if (pending_ > 0 && --pending_ == 0) {
        allLeft_.notify_all();
    }
}

void PendingCalls::wait() {
    std::unique_lock lock(mutex_);
    allLeft_.wait(lock, [this] { return pending_ == 0; });
}

} // namespace payment::catalogue
