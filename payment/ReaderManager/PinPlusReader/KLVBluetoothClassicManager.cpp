/*
 * Answers a wake request with a delayed refusal to the delegate, holding the manager only weakly
 * so that one released meanwhile makes no call.
 */
#include "payment/ReaderManager/PinPlusReader/KLVBluetoothClassicManager.h"

#include "platform/dispatch/MainQueue.h"

namespace payment {

void KLVBluetoothClassicManager::wakeReader(const std::string&) {
    platform::mainQueue().after(platform::seconds(0.5), [weak = weak_from_this()] {
        auto self = weak.lock();
        auto receiver = self ? self->delegate() : nullptr;
        if (receiver) {
            receiver->managerDidWakeReader(*self, false);
        }
    });
}

} // namespace payment
