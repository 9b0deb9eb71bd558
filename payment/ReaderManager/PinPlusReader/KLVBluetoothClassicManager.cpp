#include "payment/ReaderManager/PinPlusReader/KLVBluetoothClassicManager.h"

#include "platform/dispatch/MainQueue.h"

namespace payment {

void KLVBluetoothClassicManager::wakeReader(const std::string&) {
    auto receiver = delegate();
    if (!receiver) {
        return;
    }
    platform::mainQueue().after(platform::seconds(0.5), [weak = weak_from_this(), receiver] {
        if (auto self = weak.lock()) {
            receiver->managerDidWakeReader(*self, false);
        }
    });
}

} // namespace payment
