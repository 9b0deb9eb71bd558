#pragma once

#include "platform/accessory/AccessoryRoster.h"

#include <string>

namespace platform::accessory {

// Bluetooth classic printers: the devices BlueZ has paired that offer the serial port profile,
// listed over D-Bus (the system bus; DBUS_SYSTEM_BUS_ADDRESS picks another), reached over an
// RFCOMM socket on the channel their SDP record names.
class RfcommAccessoryBackend final : public AccessoryBackend {
public:
    explicit RfcommAccessoryBackend(SerialPrinterIdentity identity);

    void start(Changed changed) override;
    // Asks BlueZ afresh; paired printers that appeared or went away are reported.
    std::vector<std::shared_ptr<Accessory>> connectedAccessories() override;

private:
    SerialPrinterIdentity identity_;
    AccessoryRoster roster_;
};

// The serial port profile's service class.
inline constexpr const char* serialPortProfileUuid = "00001101-0000-1000-8000-00805f9b34fb";

} // namespace platform::accessory
