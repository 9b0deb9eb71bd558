/*
 * Gives out a function that holds or releases the app's idle timer, running each request on the
 * main queue.
 */
#include "payment/checkout/ZUDFirmwareIdleTimer.h"

#include "platform/dispatch/MainQueue.h"
#include "platform/ui/IdleTimer.h"

#include <memory>

namespace payment {

std::function<void(bool hold)> firmwareUpdateIdleTimerSwitch() {
    // Shared by copies of the returned function and kept alive by queued blocks. It starts false,
    // so a release without a hold turns the idle timer on.
    auto wasDisabled = std::make_shared<bool>(false);
    return [wasDisabled](bool hold) {
        platform::runOnMainQueue([wasDisabled, hold] {
            using platform::ui::IdleTimer;
            if (hold) {
                *wasDisabled = IdleTimer::isIdleTimerDisabled();
                IdleTimer::setIdleTimerDisabled(true);
            } else {
                IdleTimer::setIdleTimerDisabled(*wasDisabled);
            }
        });
    };
}

} // namespace payment
