#pragma once

#include "printer-port/NativeTransport.h"
#include "printer-port/Socket.h"

#include <memory>
#include <optional>
#include <string>

namespace printerport {

// Portable ESC/POS printers on TCP port 9100: a one-byte status to DLE EOT 4, a firmware gate
// ("SM-T3") at the open, and a checked block acknowledged with 26h or 27h.
class PortableTcpTransport final : public NativeTransport {
public:
    static std::unique_ptr<PortableTcpTransport>
    open(const std::string& portName, const std::string& cleanedSettings, uint32_t timeoutMillis);
    ~PortableTcpTransport() override;

    bool read(uint8_t* buffer, uint32_t size, uint32_t& count) override;
    bool write(const uint8_t* buffer, uint32_t size, uint32_t& count) override;
    bool getParsedStatus(OnyxPrinterStatus_2& status) override;
    bool beginCheckedBlock(OnyxPrinterStatus_2& status) override;
    bool endCheckedBlock(OnyxPrinterStatus_2& status) override;
    bool retrieveFirmwareInformation() override { return true; }
    bool retrieveDipSwitchInformation() override { return false; }
    std::optional<std::string> firmwareInformation() const override { return firmware_; }
    std::optional<std::string> dipSwitchInformation(int) const override { return std::nullopt; }
    int32_t retrieveButtonSecurityTimeout() override { return 0; }
    uint32_t endCheckedBlockTimeoutMillis() const override { return endTimeout_; }
    void setEndCheckedBlockTimeoutMillis(uint32_t millis) override { endTimeout_ = millis; }
    bool isUSBSharing() const override { return false; }
    bool isDKAirCash() const override { return false; }

private:
    PortableTcpTransport() = default;
    bool getSocket();
    bool checkFirmware();
    bool writeWithRetry(const uint8_t* bytes, uint32_t length);
    // One byte, if one arrives within the time-out: true with `got` false when none did.
    bool readOneByte(uint8_t& byte, bool& got);
    void closeSocket();

    bool nagle_ = false;
    bool keepAlive_ = false;
    sockaddr_in address_{};
    Socket socket_;
    uint32_t timeout_ = 10000;
    uint32_t endTimeout_ = 10000;
    std::optional<std::string> firmware_;
};

// The portable status byte as the TCP transport decodes it.
void decodePortableTcpStatus(OnyxPrinterStatus_2& status, uint8_t byte);
// The printer's acknowledgement of a checked block: 26h or 27h.
inline bool isCheckedBlockAcknowledgement(uint8_t byte) {
    return (byte & 0xFE) == 0x26;
}

} // namespace printerport
