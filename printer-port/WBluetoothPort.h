#pragma once

#include "platform/foundation/Bytes.h"
#include "printer-port/AccessoryLink.h"
#include "printer-port/OnyxPrinterStatus.h"
#include "printer-port/Stopwatch.h"

#include <cstdint>
#include <optional>
#include <string>

namespace printerport {

// Portable printers in the ESC/POS emulation over a Bluetooth accessory session: a one-byte
// status (ESC v), the firmware query ESC GS, and a checked block the printer acknowledges with
// 26h or 27h.
class WBluetoothPort {
public:
    WBluetoothPort(std::string portName, std::string portSettings, uint32_t timeoutMillis);
    ~WBluetoothPort();
    WBluetoothPort(const WBluetoothPort&) = delete;
    WBluetoothPort& operator=(const WBluetoothPort&) = delete;

    bool open();
    void close();
    bool isConnected();

    int32_t write(const platform::Bytes& data);
    std::optional<platform::Bytes> read(uint32_t maximum);

    bool getParsedStatus(OnyxPrinterStatus_2& status, uint32_t level);
    bool getParsedStatus(OnyxPrinterStatus_2& status, uint32_t level, uint32_t timeoutSec);
    bool getOnlineStatus(bool& online);
    bool beginCheckedBlock();
    bool endCheckedBlock();
    bool retrieveFirmwareInformation();
    bool retrieveDipSwitchInformation() { return false; }

    uint32_t endCheckedBlockTimeoutMillis() const { return endCheckedBlockTimeoutMillis_; }
    void setEndCheckedBlockTimeoutMillis(uint32_t millis) {
        endCheckedBlockTimeoutMillis_ = millis;
    }
    const std::optional<std::string>& firmwareInformation() const { return firmwareInformation_; }

private:
    bool writeAll(const platform::Bytes& bytes, int64_t limit);
    bool awaitAcknowledgement(int64_t limit, const Stopwatch& since);

    std::string portName_;
    std::string portSettings_;
    uint32_t timeout_;
    AccessoryLink link_;
    uint32_t endCheckedBlockTimeoutMillis_;
    std::optional<std::string> firmwareInformation_;
};

// Decodes the portable printer's status byte: bit 0 paper out, bit 1 cover open, both offline;
// the raw byte kept is the byte AND 33h.
void decodePortableBluetoothStatus(uint8_t byte, OnyxPrinterStatus_2& status);

} // namespace printerport
