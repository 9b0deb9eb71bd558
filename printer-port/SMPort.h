#pragma once

#include "platform/foundation/Bytes.h"
#include "platform/foundation/Error.h"
#include "printer-port/BLEPort.h"
#include "printer-port/ExternalAccessoryPort.h"
#include "printer-port/NativePort.h"
#include "printer-port/OnyxPrinterStatus.h"
#include "printer-port/PortException.h"
#include "printer-port/PortInfo.h"
#include "printer-port/PortParameters.h"
#include "printer-port/Util.h"
#include "printer-port/WBluetoothPort.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace printerport {

using FirmwareDictionary = std::map<std::string, std::string>;

// The error domain of the port layer's error objects.
inline constexpr const char* portErrorDomain = "app.till.printerport";

// The one object through which callers talk to a printer. getPort opens a port from a name, a
// settings text and an I/O time-out; the port forwards every operation to its transport. The
// raising operations throw PortException; each has a form with an error out-parameter that
// never throws it and returns the failure value instead.
class SMPort {
public:
    static std::shared_ptr<SMPort> getPort(const std::optional<std::string>& portName,
                                           const std::string& portSettings,
                                           uint32_t ioTimeoutMillis);
    static void releasePort(std::shared_ptr<SMPort>& port);
    static std::optional<PortParameters>
    parseParametersWithPortName(const std::optional<std::string>& portName,
                                const std::string& portSetting);
    static std::string PortavoVersion() { return "2.3.3"; }

    static std::vector<PortInfo> searchPrinter();
    static std::optional<std::vector<PortInfo>>
    searchPrinter(const std::optional<std::string>& target);
    static bool searchEthernetPrinter(std::vector<PortInfo>& list);
    // The first broadcast address the LAN search sends to; 0 when no interface can broadcast.
    static uint32_t wifiBroadcastAddress();
    static bool searchExternalAccessoryPrinter(std::vector<PortInfo>* list, int32_t interfaceType);
    static void setMACAddressSourceBlock(Util::MACAddressSource source);

    static std::optional<platform::Bytes> compressRasterData(int32_t width, int32_t height,
                                                             const platform::Bytes& imageData,
                                                             const std::string& portSettings);
    static std::optional<platform::Bytes> generateBitImageCommand(int32_t width, int32_t height,
                                                                  const platform::Bytes& imageData,
                                                                  const std::string& portSettings);

    virtual ~SMPort();
    SMPort(const SMPort&) = delete;
    SMPort& operator=(const SMPort&) = delete;

    std::optional<std::string> modelNameFromFirmwareInformation() const;
    std::optional<std::string> firmwareVersionFromFirmwareInformation() const;

    const std::string& portName() const { return m_portName; }
    const std::string& portSettings() const { return m_portSettings; }
    uint32_t timeoutMillis() const { return uint32_t(m_ioTimeoutMillis); }

    // Raising forms. Buffers are read and written from byte `offset` on; an offset and size that
    // do not fit the buffer are refused.
    virtual bool getOnlineStatus();
    virtual uint32_t writePort(const platform::Bytes& buffer, uint32_t offset, uint32_t size);
    virtual uint32_t readPort(platform::Bytes& buffer, uint32_t offset, uint32_t size);
    virtual void getParsedStatus(StatusRecord status);
    virtual FirmwareDictionary getFirmwareInformation();
    FirmwareDictionary getFirmwareInformation2();
    virtual DipSwitchTable getDipSwitchInformation();
    virtual void beginCheckedBlock(StatusRecord status);
    virtual void endCheckedBlock(StatusRecord status);

    // Error forms: a PortException becomes `*error` (when given) and the failure value.
    uint32_t writePort(const platform::Bytes& buffer, uint32_t offset, uint32_t size,
                       platform::Error* error);
    uint32_t readPort(platform::Bytes& buffer, uint32_t offset, uint32_t size,
                      platform::Error* error);
    bool getParsedStatus(StatusRecord status, platform::Error* error);
    std::optional<FirmwareDictionary> getFirmwareInformation(platform::Error* error);
    std::optional<DipSwitchTable> getDipSwitchInformation(platform::Error* error);
    bool getOnlineStatusWithError(platform::Error* error);
    bool beginCheckedBlock(StatusRecord status, platform::Error* error);
    bool endCheckedBlock(StatusRecord status, platform::Error* error);
    static platform::Error composeErrorWithPortException(const PortException& exception,
                                                         const std::string& description, long code);
    // The reason an error object of the forms above carries; empty when it carries none.
    static std::string failureReason(const platform::Error& error);

    bool disconnect();
    std::optional<std::string> firmwareInformation() const;
    std::optional<std::vector<platform::Bytes>> dipSwitchInformation() const;
    bool connected() const;
    void setEndCheckedBlockTimeoutMillis(uint32_t millis);
    uint32_t endCheckedBlockTimeoutMillis() const { return m_endCheckedBlockTimeoutMillis; }

    int32_t deviceType() const { return deviceType_; }
    int32_t interfaceType() const { return interfaceType_; }
    int32_t emulation() const { return p_emulation; }
    bool checkedBlockSupport() const { return checkedBlockSupport_; }

protected:
    SMPort() = default;
    FirmwareDictionary firmwareDictionary() const;

    int32_t m_ioTimeoutMillis = 10000;
    uint32_t m_endCheckedBlockTimeoutMillis = 10000;

private:
    static std::shared_ptr<SMPort> open(const std::string& name, const std::string& settings,
                                        uint32_t ioTimeoutMillis);
    bool openNative();
    bool openBLE();
    void beginNative(StatusRecord status);
    void applyButtonSecurityTimeout();
    // The portable ESC/POS Bluetooth and accessory transports.
    bool openAccessory();
    bool hasAccessory() const { return wBluetoothPort || externalAccessoryPort; }
    OnyxPrinterStatus_2 accessoryStatus();
    void beginAccessory(StatusRecord status);
    void endAccessory(StatusRecord status);
    bool retrieveAccessoryFirmware(bool alternative);

    std::unique_ptr<PortHandle> m_port;
    std::unique_ptr<WBluetoothPort> wBluetoothPort;
    std::unique_ptr<ExternalAccessoryPort> externalAccessoryPort;
    std::string m_portName;
    std::string m_portSettings;
    bool checkedBlockSupport_ = false;
    bool ownsBluetoothName_ = false;
    int32_t deviceType_ = 1;
    int32_t interfaceType_ = InterfaceNone;
    int32_t p_emulation = 1;
    std::shared_ptr<BLEPort> p_blePort;
    // Bytes the Bluetooth LE port handed over beyond what a read asked for, kept for the next.
    platform::Bytes bleUnread_;
};

// The raised time-outs: every I/O and end-of-block time-out below 10000 ms becomes 10000 ms.
inline uint32_t raisedTimeout(uint32_t millis) {
    return millis < 10000 ? 10000 : millis;
}

} // namespace printerport
