#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

namespace printerport {

// The Bluetooth interface settings a printer keeps in its own memory, read and written through
// an ordinary port. Security: 0 disabled, 1 SSP, 2 PIN code. Capability: 0 the setting can be
// read and written, 1 it cannot.
class ONYXBluetoothSetting {
public:
    virtual ~ONYXBluetoothSetting() = default;

    virtual bool open() = 0;
    virtual bool loadSettingWithUpdateSetting(bool update) = 0;
    virtual bool apply() = 0;
    virtual void close() = 0;
    // Never shows the PIN code, only whether one is set.
    virtual std::string description() const = 0;

    const std::string& portName() const { return portName_; }
    bool opened() const { return opened_; }
    std::string deviceName() const;
    void setDeviceName(std::string name);
    std::string iOSPortName() const;
    void setIOSPortName(std::string name);
    bool autoConnect() const { return autoConnect_; }
    void setAutoConnect(bool on) { autoConnect_ = on; }
    int32_t security() const { return security_; }
    virtual void setSecurity(int32_t security);
    virtual bool pairingPermission() const { return pairingPermission_; }
    virtual void setPairingPermission(bool on);
    std::optional<std::string> pinCode() const;
    void setPinCode(std::optional<std::string> pin);
    virtual bool discoveryPermission() const { return discoveryPermission_; }
    void setDiscoveryPermission(bool on) { discoveryPermission_ = on; }
    virtual bool bluetoothDiagnosticMode() const { return bluetoothDiagnosticMode_; }
    void setBluetoothDiagnosticMode(bool on) { bluetoothDiagnosticMode_ = on; }

    int32_t deviceNameCapability() const { return capabilities_[0]; }
    int32_t iOSPortNameCapability() const { return capabilities_[1]; }
    int32_t autoConnectCapability() const { return capabilities_[2]; }
    int32_t securityTypeCapability() const { return capabilities_[3]; }
    int32_t pairingPermissionCapability() const { return capabilities_[4]; }
    int32_t pinCodeCapability() const { return capabilities_[5]; }
    int32_t discoveryPermissionCapability() const { return capabilities_[6]; }
    int32_t bluetoothDiagnosticModeCapability() const { return capabilities_[7]; }

protected:
    explicit ONYXBluetoothSetting(std::string portName) : portName_(std::move(portName)) {}
    // The lines shared by both managers' descriptions, from the port name to the PIN code.
    std::string describeCommon(const char* className, const std::string& securityName) const;

    mutable std::mutex monitor_;
    std::string portName_;
    bool opened_ = false;
    std::string deviceName_;
    std::string iOSPortName_;
    bool autoConnect_ = true;
    int32_t security_ = 0;
    bool pairingPermission_ = true;
    bool discoveryPermission_ = true;
    bool bluetoothDiagnosticMode_ = true;
    std::optional<std::string> pinCode_;
    int32_t capabilities_[8] = {1, 1, 1, 1, 1, 1, 1, 1};
};

} // namespace printerport
