#pragma once

#include "platform/foundation/Bytes.h"
#include "printer-port/BluetoothSettingReply.h"
#include "printer-port/ONYXBluetoothSetting.h"
#include "printer-port/SMPort.h"
#include "printer-port/Stopwatch.h"

#include <memory>
#include <optional>
#include <vector>

namespace printerport {

// The Bluetooth settings of portable printers, through the printers' own setting commands
// ESC FS & R (read), S (write) and W (store), over an ordinary port.
class ONYXBluetoothManager final : public ONYXBluetoothSetting {
public:
    explicit ONYXBluetoothManager(std::string portName);

    bool open() override;
    bool loadSettingWithUpdateSetting(bool update) override;
    bool apply() override;
    void close() override;
    std::string description() const override;

    using Answer = SettingAnswer;
    std::optional<Answer> readSettingWithRequest(uint8_t code);
    // The write command for the field's current value; none for another code or a value the
    // printer cannot take (a text that breaks its limits, a security mode it has no code for).
    std::optional<platform::Bytes> writeNumberConfigurationCommandWithRequest(uint8_t code) const;
    std::optional<platform::Bytes> writeStringConfigurationCommandWithRequest(uint8_t code) const;

    const std::optional<std::vector<uint8_t>>& supportedFunctions() const {
        return supportedFunctions_;
    }

private:
    bool load(bool update);
    bool sendAll(const platform::Bytes& bytes, const Stopwatch& since);
    bool awaitWriteReply(const Stopwatch& since);
    void take(uint8_t code, const std::string& text);

    std::shared_ptr<SMPort> p_port;
    std::optional<std::vector<uint8_t>> supportedFunctions_;
};

} // namespace printerport
