#pragma once

#include "platform/foundation/Bytes.h"
#include "printer-port/NativeTransport.h"
#include "printer-port/OnyxFrame.h"
#include "printer-port/Socket.h"

#include <memory>
#include <optional>
#include <string>

namespace printerport {

// Standard network printers: the data connection (9100, or 9100..9109 from the settings), the
// UDP model probe, the status port 9101 for models that answer there, ":B" data blocks, the
// onyx and ESC/POS checked blocks and the firmware, dip-switch and button-security queries.
class TcpTransport final : public NativeTransport {
public:
    static std::unique_ptr<TcpTransport> open(const std::string& portName,
                                              const std::string& portSettings,
                                              uint32_t ioTimeoutMillis, uint32_t emulation);
    ~TcpTransport() override;

    bool read(uint8_t* buffer, uint32_t size, uint32_t& count) override;
    bool write(const uint8_t* buffer, uint32_t size, uint32_t& count) override;
    bool getParsedStatus(OnyxPrinterStatus_2& status) override;
    bool beginCheckedBlock(OnyxPrinterStatus_2& status) override;
    bool endCheckedBlock(OnyxPrinterStatus_2& status) override;
    bool retrieveFirmwareInformation() override;
    bool retrieveDipSwitchInformation() override;
    std::optional<std::string> firmwareInformation() const override { return firmware_; }
    std::optional<std::string> dipSwitchInformation(int channel) const override;
    int32_t retrieveButtonSecurityTimeout() override;
    uint32_t endCheckedBlockTimeoutMillis() const override { return endTimeout_; }
    void setEndCheckedBlockTimeoutMillis(uint32_t millis) override { endTimeout_ = millis; }
    bool isUSBSharing() const override { return portFromSettings_; }
    bool isDKAirCash() const override { return dkAirCash_; }

    uint16_t dataPort() const { return ntohs(address_.sin_port); }
    // 9100: status from the data connection; 9101: from the separate status connection.
    uint16_t statusPort() const { return statusPort_; }

private:
    TcpTransport() = default;
    enum class FrameRead { Frame, Short, Failed };

    bool getSocket();
    bool connectPrintPort();
    bool probeModel();
    bool ensureConnected();
    void closeData();
    bool sendAll(const platform::Bytes& bytes);
    FrameRead readFrame(bool oneReceive, OnyxFrame& frame);
    bool frameReady() const;
    void consumeFrame(const OnyxFrame& frame, OnyxPrinterStatus_2* status);
    bool receiveRaw(platform::Bytes& into, size_t max);

    bool getParsedStatus2(OnyxPrinterStatus_2& status, uint32_t statusTimeoutMillis);
    bool escPosStatus(OnyxPrinterStatus_2& status);
    bool drainDataConnection();
    bool statusPortStatus(OnyxPrinterStatus_2& status, uint32_t statusTimeoutMillis);

    bool beginOnyx(OnyxPrinterStatus_2& status);
    bool endOnyx(OnyxPrinterStatus_2& status);
    bool endEscPos(OnyxPrinterStatus_2& status);
    bool onyxFirmware();
    bool escPosFirmware();
    bool dipSwitchChannel(int channel);
    bool discardStaleReplies();
    // Reads data blocks into `buffer` until `found` holds for what has arrived or the I/O
    // time-out passes.
    template <typename Found> bool readDataUntil(platform::Bytes& buffer, Found found);

    bool nagle_ = false;
    bool keepAlive_ = false;
    bool portFromSettings_ = false;
    sockaddr_in address_{};
    Socket socket_;
    uint32_t ioTimeout_ = 10000;
    uint32_t endTimeout_ = 10000;
    // The bytes of every ":B" data block received and not yet read, oldest first; the reader
    // has taken those before `pendingOffset_`.
    platform::Bytes pending_;
    size_t pendingOffset_ = 0;
    // Bytes received on the data connection that do not yet make a whole frame.
    platform::Bytes inbox_;
    OnyxPrinterStatus_2 lastStatus_;
    uint16_t statusPort_ = 0;
    uint32_t emulation_ = 1;
    bool sharing_ = false;
    std::optional<std::string> firmware_;
    std::optional<std::string> dipSwitch_[2];
    bool dkAirCash_ = false;
};

// The data port named in the settings (the first "910" with four characters from there, 9100
// to 9109), or none.
std::optional<uint16_t> dataPortFromSettings(const std::string& portSettings);

// NUL-terminated text at `offset` of a datagram, never reading past its length.
std::string textInDatagram(const uint8_t* bytes, size_t length, size_t offset);

} // namespace printerport
