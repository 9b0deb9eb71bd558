#pragma once

#include "platform/accessory/Accessory.h"

#include <functional>
#include <memory>
#include <vector>

namespace platform::accessory {

// One kind of accessory link (RFCOMM, USB printer class, simulated). The backend reports
// accessories coming and going through `changed`, from any thread.
class AccessoryBackend {
public:
    using Changed = std::function<void(const std::shared_ptr<Accessory>&, bool connected)>;

    virtual ~AccessoryBackend() = default;
    virtual void start(Changed changed) = 0;
    virtual std::vector<std::shared_ptr<Accessory>> connectedAccessories() = 0;
};

// How devices that speak a printer's serial protocol are presented as accessories: the
// manufacturer and the protocol string an RFCOMM or USB printer is reported with.
struct SerialPrinterIdentity {
    std::string manufacturer;
    std::string protocol;
};

} // namespace platform::accessory
