#pragma once

#include "printer-port/ONYXBluetoothSetting.h"
#include "printer-port/SMPort.h"

#include <memory>

namespace printerport {

// The Bluetooth settings of standard printers whose Bluetooth module takes AT commands: the
// module is put into command mode over an ordinary "BT:" port, asked and told in ASCII, and put
// back into data mode on close. Names and PIN codes are checked before anything is written, so
// no text can carry a command of its own.
class CONNECTBLUEBluetoothManager final : public ONYXBluetoothSetting {
public:
    explicit CONNECTBLUEBluetoothManager(std::string portName);

    bool open() override;
    bool loadSettingWithUpdateSetting(bool update) override;
    bool apply() override;
    void close() override;
    std::string description() const override;

    void setSecurity(int32_t security) override;
    void setPairingPermission(bool on) override;
    // Storing these has no effect: the module always allows both.
    bool discoveryPermission() const override { return true; }
    bool bluetoothDiagnosticMode() const override { return true; }

    static bool validateNameChars(const std::string& text);
    static bool validatePinCodeChars(const std::string& text);
    static bool validateDeviceName(const std::string& name);
    static bool validatePinCode(const std::optional<std::string>& pin);
    bool validateAutoConnect(bool on) const;
    bool validateSecurity(int32_t security) const;

private:
    bool connectToPrinter();
    bool enterATMode();
    int32_t writeAndRetryData(const std::string& command, uint32_t timeoutMillis);
    bool send(const std::string& command);
    bool sendExpectingOk(const std::string& command);
    std::optional<std::string> getPrinterResponse(const std::optional<std::string>& title,
                                                  size_t length, uint32_t timeoutMillis);
    std::optional<std::string> query(const std::string& command, const std::string& title,
                                     size_t length);
    bool load(bool update);
    bool write();
    bool getDeviceName(std::string& name, const char* command, const char* title);
    bool getAutoConnectionSetting(bool& on);
    bool getSecuritySetting(int32_t& security);
    bool getPairingPermissionSetting(bool& on);
    bool changeiAPName(const std::string& name);
    bool changeAutoConnectionSetting(bool on);
    bool changeToDataMode();

    std::shared_ptr<SMPort> p_port;
};

} // namespace printerport
