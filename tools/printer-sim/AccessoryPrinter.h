#pragma once

#include "platform/accessory/SimulatedAccessoryBackend.h"
#include "tools/printer-sim/BluetoothSettingsModule.h"
#include "tools/printer-sim/PrinterSim.h"

#include <memory>

namespace printersim {

// A printer reached as an accessory of the simulated backend: each session the host opens
// becomes a data connection of a simulated printer (the same decoding, receipt image, status and
// replies as over TCP), with a scripted Bluetooth module in front of it.
class AccessoryPrinter {
public:
    AccessoryPrinter(std::shared_ptr<platform::accessory::SimulatedAccessoryBackend> backend,
                     platform::accessory::AccessoryInfo info, PrinterSimConfig config = {});
    ~AccessoryPrinter();
    AccessoryPrinter(const AccessoryPrinter&) = delete;
    AccessoryPrinter& operator=(const AccessoryPrinter&) = delete;

    // False when the printer could not start (no sockets left).
    bool started() const { return started_; }
    PrinterSim& printer() { return *printer_; }
    BluetoothSettingsModule& module() { return module_; }
    const std::shared_ptr<platform::accessory::SimulatedAccessory>& accessory() const {
        return accessory_;
    }
    // The printer hangs up its sessions and the accessory reports itself gone.
    void disconnect();
    // The printer comes back as a fresh accessory with the same description.
    void reconnect();

private:
    void attach();

    std::shared_ptr<platform::accessory::SimulatedAccessoryBackend> backend_;
    platform::accessory::AccessoryInfo info_;
    std::unique_ptr<PrinterSim> printer_;
    BluetoothSettingsModule module_;
    bool started_ = false;
    std::shared_ptr<platform::accessory::SimulatedAccessory> accessory_;
};

} // namespace printersim
