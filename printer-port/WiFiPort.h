#pragma once

#include "printer-port/SMPort.h"
#include "printer-port/Socket.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace printerport {

// Network printers whose settings hold "WL": the TCP connection is reserved with a UDP
// handshake on port 9100, status comes over UDP, and the checked block watches the printer's
// print-end counter.
class WiFiPort final : public SMPort {
public:
    static std::shared_ptr<SMPort> init(const std::string& ipAddress, uint32_t timeoutMillis,
                                        bool doNagle, bool doKeepAlive);
    ~WiFiPort() override;

    uint32_t readPort(platform::Bytes& buffer, uint32_t offset, uint32_t size) override;
    uint32_t writePort(const platform::Bytes& buffer, uint32_t offset, uint32_t size) override;
    void getParsedStatus(StatusRecord status) override;
    bool getOnlineStatus() override;
    void beginCheckedBlock(StatusRecord status) override;
    void endCheckedBlock(StatusRecord status) override;
    FirmwareDictionary getFirmwareInformation() override;
    DipSwitchTable getDipSwitchInformation() override;

    using SMPort::beginCheckedBlock;
    using SMPort::endCheckedBlock;
    using SMPort::getDipSwitchInformation;
    using SMPort::getFirmwareInformation;
    using SMPort::getParsedStatus;
    using SMPort::readPort;
    using SMPort::writePort;

    bool getSocket();
    void gracefulClose();
    static bool isPrintEndCounter(const uint8_t* bytes, size_t length, uint8_t counter);
    std::optional<platform::Bytes> retrieveDipSwitchInformation(int block);

private:
    WiFiPort() = default;
    static constexpr size_t replyChunk = 512;
    bool reserveConnection(uint16_t localPort);
    bool connectData();
    void requireSocket(const char* reason);

    sockaddr_in m_address{};
    Socket m_primarySocket;
    bool m_doNagel = false;
    bool m_doKeepAlive = true;
    std::string m_ipAddress;
    OnyxPrinterStatus_2 m_status;
};

// The Wi-Fi handshake's reply names the host that may connect: it must be one of this device's
// own IPv4 addresses exactly.
bool isOwnAddress(const std::string& replyAddress, const std::vector<std::string>& localAddresses);
std::vector<std::string> localIPv4Addresses();

// A UDP status reply: at least 23 bytes, at most 63 status bytes from byte 14, which pass the
// status block header test.
bool isWiFiStatusReply(const uint8_t* bytes, size_t length);

// 300 to 599 ms.
int wifiRetryPauseMillis();

} // namespace printerport
