/*
 * Maps transport type numbers to factories and runs the matching factory on each lookup, so a
 * caller gets whatever object the factory hands out at that moment. The built-in factories return
 * shared instances and are not run until their type is asked for. One mutex guards the map for
 * both registering and looking up.
 */
#include "payment/ReaderManager/PinPlusReader/KLVTransportRegistry.h"

#include "payment/ReaderManager/PinPlusReader/KLVBluetoothClassicManager.h"
#include "payment/ReaderManager/PinPlusReader/KLVSocketManager.h"
#include "payment/ReaderManager/PinPlusReader/KLVTestManager.h"
#include "payment/ReaderManager/PinPlusReader/KLVTransportType.h"

namespace payment {

KLVTransportRegistry& KLVTransportRegistry::shared() {
    // Released and never deleted, so the registry stays usable while other static objects are
    // destroyed at exit.
    static auto* registry = withBuiltInTransports().release();
    return *registry;
}

std::unique_ptr<KLVTransportRegistry> KLVTransportRegistry::withBuiltInTransports() {
    auto registry = std::make_unique<KLVTransportRegistry>();
    registry->registerTransport(KLVTransportTypeSocket,
                                [] { return KLVSocketManager::sharedManager(); });
    registry->registerTransport(KLVTransportTypeBluetoothClassic,
                                [] { return KLVBluetoothClassicManager::sharedManager(); });
    registry->registerTransport(KLVTransportTypeTest,
                                [] { return KLVTestManager::sharedManager(); });
    return registry;
}

void KLVTransportRegistry::registerTransport(int64_t transportType, Factory factory) {
    std::lock_guard lock(mutex_);
    factories_[transportType] = std::move(factory);
}

std::shared_ptr<KLVPhysicalLayerManager>
KLVTransportRegistry::transportFor(int64_t transportType) const {
    Factory factory;
    {
        std::lock_guard lock(mutex_);
        auto found = factories_.find(transportType);
        if (found == factories_.end()) {
            return nullptr;
        }
        // Copied out so that the factory runs after the lock is dropped; one that calls back into
        // this registry would otherwise deadlock on the non-recursive mutex.
        factory = found->second;
    }
    return factory ? factory() : nullptr;
}

} // namespace payment
