#pragma once

#include "platform/dispatch/ClockSemaphore.h"

#include <memory>

namespace payment {

// The reader's one-at-a-time lock (a command, a keep-alive write or the wake sequence), taken
// with a time limit on the driver's clock so that tests move the limit instead of waiting it.
class ASCCommandLock {
public:
    explicit ASCCommandLock(std::shared_ptr<platform::Clock> clock);

    // False when the lock was not obtained within `limit`.
    bool tryLockFor(platform::Duration limit);
    void unlock();

private:
    platform::ClockSemaphore free_;
};

} // namespace payment
