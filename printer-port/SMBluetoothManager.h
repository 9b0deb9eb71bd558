#pragma once

#include "printer-port/ONYXBluetoothSetting.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace printerport {

// One face for the Bluetooth settings of every printer kind: device types 1 and 3 (standard
// printers with an AT-command module) and 2 (portable printers) each get their own manager,
// every other type none, and then every call does nothing and answers none, NO or 0.
class SMBluetoothManager {
public:
    // None when the port name does not begin with "bt:" or "ble:" in any letter case.
    static std::unique_ptr<SMBluetoothManager> create(const std::string& portName,
                                                      int32_t deviceType);

    int32_t deviceType() const { return deviceType_; }
    ONYXBluetoothSetting* manager() const { return p_manager.get(); }

    bool open() { return p_manager && p_manager->open(); }
    bool loadSetting() { return p_manager && p_manager->loadSettingWithUpdateSetting(true); }
    bool apply() { return p_manager && p_manager->apply(); }
    void close() {
        if (p_manager) {
            p_manager->close();
        }
    }
    std::optional<std::string> portName() const;
    bool opened() const { return p_manager && p_manager->opened(); }
    std::optional<std::string> deviceName() const;
    void setDeviceName(const std::string& name);
    std::optional<std::string> iOSPortName() const;
    void setIOSPortName(const std::string& name);
    bool autoConnect() const { return p_manager && p_manager->autoConnect(); }
    void setAutoConnect(bool on);
    int32_t security() const { return p_manager ? p_manager->security() : 0; }
    void setSecurity(int32_t security);
    bool pairingPermission() const { return p_manager && p_manager->pairingPermission(); }
    void setPairingPermission(bool on);
    std::optional<std::string> pinCode() const;
    void setPinCode(std::optional<std::string> pin);
    bool discoveryPermission() const { return p_manager && p_manager->discoveryPermission(); }
    void setDiscoveryPermission(bool on);
    bool bluetoothDiagnosticMode() const {
        return p_manager && p_manager->bluetoothDiagnosticMode();
    }
    void setBluetoothDiagnosticMode(bool on);
    int32_t deviceNameCapability() const { return capability(0); }
    int32_t iOSPortNameCapability() const { return capability(1); }
    int32_t autoConnectCapability() const { return capability(2); }
    int32_t securityTypeCapability() const { return capability(3); }
    int32_t pairingPermissionCapability() const { return capability(4); }
    int32_t pinCodeCapability() const { return capability(5); }
    int32_t discoveryPermissionCapability() const { return capability(6); }
    int32_t bluetoothDiagnosticModeCapability() const { return capability(7); }

private:
    SMBluetoothManager(std::unique_ptr<ONYXBluetoothSetting> manager, int32_t deviceType)
        : p_manager(std::move(manager)), deviceType_(deviceType) {}
    int32_t capability(int index) const;

    std::unique_ptr<ONYXBluetoothSetting> p_manager;
    int32_t deviceType_;
};

class SMBluetoothManagerFactory {
public:
    // Emulations 2 (OnyxLine), 4 (EscPos) and 6 (OnyxDotImpact) are standard printers (device
    // type 1); every other emulation is a portable printer (device type 2).
    static std::unique_ptr<SMBluetoothManager> getManager(const std::string& portName,
                                                          int64_t emulation);
};

} // namespace printerport
