#pragma once

#include "platform/accessory/AccessoryRoster.h"

#include <map>
#include <string>

namespace platform::accessory {

// Where the USB printer class devices and their descriptions are found.
struct UsbPrinterPaths {
    std::string devices = "/dev/usb";
    std::string sysfs = "/sys/class/usbmisc";
};

// Printers on the USB printer class: every /dev/usb/lp* device is an accessory, described by
// the IEEE 1284 device id the kernel keeps in /sys/class/usbmisc/lp*/device/ieee1284_id.
class UsbPrinterBackend final : public AccessoryBackend {
public:
    using Paths = UsbPrinterPaths;
    explicit UsbPrinterBackend(SerialPrinterIdentity identity, Paths paths = {});

    void start(Changed changed) override;
    // Rescans the device folder; devices that appeared or went away are reported.
    std::vector<std::shared_ptr<Accessory>> connectedAccessories() override;

private:
    std::shared_ptr<Accessory> describe(const std::string& node);

    SerialPrinterIdentity identity_;
    Paths paths_;
    AccessoryRoster roster_;
};

// The fields of an IEEE 1284 device id ("MFG:...;MDL:...;"), keys as they stand.
std::map<std::string, std::string> parseDeviceId(const std::string& id);

} // namespace platform::accessory
