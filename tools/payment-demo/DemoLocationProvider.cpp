/*
 * Keeps the callbacks handed over at the start and answers each start of updates by calling the
 * position callback once, synchronously, before the call returns.
 */
#include "tools/payment-demo/DemoLocationProvider.h"

#include "platform/dispatch/MainQueue.h"

namespace paymentdemo {

void DemoLocationProvider::start(Events events) {
    std::lock_guard lock(mutex_);
    events_ = std::move(events);
}

void DemoLocationProvider::startUpdates(double, double) {
    platform::location::Location here{kLatitude, kLongitude, kAccuracy,
                                      platform::mainQueue().clock().now()};
    // The callback runs with the mutex held, so it must not call back into start or startUpdates.
    std::lock_guard lock(mutex_);
    events_.updated(here);
}

} // namespace paymentdemo
