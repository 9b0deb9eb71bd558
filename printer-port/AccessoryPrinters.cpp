/*
 * Sets up the shared accessory manager on first use, once even when several threads arrive
 * together, and returns that same instance on every call.
 */
#include "printer-port/AccessoryPrinters.h"

#include "platform/accessory/RfcommAccessoryBackend.h"
#include "platform/accessory/UsbPrinterBackend.h"

#include <mutex>

namespace printerport {

platform::accessory::AccessoryManager& accessories() {
    using namespace platform::accessory;
    static std::once_flag installed;
    std::call_once(installed, [] {
        // chooseAccessory filters by the same two constants, so they have to stay in step.
        SerialPrinterIdentity identity{printerManufacturer, printerAccessoryProtocol};
        AccessoryManager::shared().setBackends({std::make_shared<RfcommAccessoryBackend>(identity),
                                                std::make_shared<UsbPrinterBackend>(identity)},
                                               true);
    });
    return AccessoryManager::shared();
}

} // namespace printerport
