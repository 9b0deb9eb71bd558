/*
 * A semaphore serves as the lock: taking it is a timed wait, releasing it a signal.
 */
#include "payment/AudioReaderSDK/ASCCommandLock.h"

namespace payment {

ASCCommandLock::ASCCommandLock(std::shared_ptr<platform::Clock> clock) : free_(std::move(clock)) {
    // Starts the lock free; without this first signal the first tryLockFor would run into its
    // limit.
    free_.signal();
}

bool ASCCommandLock::tryLockFor(platform::Duration limit) {
    return free_.waitUntil(free_.clock().now() + limit);
}

void ASCCommandLock::unlock() {
    free_.signal();
}

} // namespace payment
