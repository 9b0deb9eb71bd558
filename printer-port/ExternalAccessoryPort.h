#pragma once

#include "platform/foundation/Bytes.h"
#include "printer-port/AccessoryLink.h"
#include "printer-port/OnyxPrinterStatus.h"
#include "printer-port/Stopwatch.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace printerport {

// The transport of Bluetooth ("BT:") and USB ("USB:") printers of the printer maker reached as
// accessories: it chooses the accessory the port name means, opens a session for the maker's
// protocol and moves jobs, status requests, the checked block, firmware and dip-switch queries
// through its streams. Every operation runs on the caller's thread and blocks it while it waits;
// the port keeps no thread of its own. Whole-second limits come from the I/O time-out.
class ExternalAccessoryPort {
public:
    ExternalAccessoryPort(std::string portName, std::string portSettings, uint32_t timeoutMillis,
                          int32_t emulation);
    virtual ~ExternalAccessoryPort();
    ExternalAccessoryPort(const ExternalAccessoryPort&) = delete;
    ExternalAccessoryPort& operator=(const ExternalAccessoryPort&) = delete;

    bool open();
    void close();
    bool isConnected() const { return link_.isConnected(); }

    int32_t write(const platform::Bytes& data);
    std::optional<platform::Bytes> read(uint32_t maximum);
    int32_t writeWithRetry(const platform::Bytes& data);

    // May throw PortException (a failed request write, or a disconnection while waiting).
    bool getParsedStatus(OnyxPrinterStatus_2& status, uint32_t level);
    bool getOnlineStatus(bool& online);
    bool beginCheckedBlock(OnyxPrinterStatus_2& status, uint32_t level);
    bool endCheckedBlock(OnyxPrinterStatus_2& status, uint32_t level);
    bool startDataCancel();

    bool retrieveFirmwareInformation();
    bool retrieveFirmwareInformation2();
    bool retrieveESCPOSFirmwareInformation();
    virtual bool retrieveDipSwitchInformation();
    std::optional<platform::Bytes> retrieveDipSwitchInformation(int block);
    virtual int64_t retrieveButtonSecurityTimeout();

    virtual bool disconnect();
    bool enterATMode();
    std::optional<std::string>
    getPrinterResponseWithSettingTitle(const std::optional<std::string>& title, size_t length,
                                       uint32_t timeoutMillis);
    bool disconnectBluetoothConnection();

    uint32_t endCheckedBlockTimeoutMillis() const { return endCheckedBlockTimeoutMillis_; }
    void setEndCheckedBlockTimeoutMillis(uint32_t millis) {
        endCheckedBlockTimeoutMillis_ = millis;
    }
    int64_t dataTimeoutSeconds() const { return dataTimeoutSeconds_; }
    const std::optional<std::string>& firmwareInformation() const { return firmwareInformation_; }
    const std::vector<platform::Bytes>& dipSwitchInformation() const {
        return dipSwitchInformation_;
    }
    virtual bool isDKAirCash() const { return isDKAirCash_; }
    virtual double secShortInterval() const { return 0.1; }
    virtual double secInterval() const { return 0.2; }

protected:
    // The accessory the port name means: Bluetooth by default.
    virtual std::shared_ptr<platform::accessory::Accessory> choose();
    const std::string& portName() const { return portName_; }
    int64_t limitSeconds() const { return int64_t(timeout_ / 1000); }

private:
    void parseDataTimeoutOption();
    using FrameSearch = std::function<bool(const platform::Bytes&, size_t& start, size_t& count)>;
    std::optional<platform::Bytes> gatherFrame(const FrameSearch& search);
    bool writeSequence(const platform::Bytes& bytes);
    bool onyxStatus(OnyxPrinterStatus_2& status);
    bool escPosStatus(OnyxPrinterStatus_2& status);
    std::optional<uint8_t> readByte(int64_t limit, const Stopwatch& since, bool raise);
    bool waitForEtb(OnyxPrinterStatus_2& status, uint32_t level, bool counted);
    bool finishBegin();
    bool endOnyx(OnyxPrinterStatus_2& status, uint32_t level, int64_t limit,
                 const Stopwatch& since);
    bool endEscPos(OnyxPrinterStatus_2& status, uint32_t level, int64_t limit,
                   const Stopwatch& since);

    std::string portName_;
    std::string portSettings_;
    uint32_t timeout_;
    AccessoryLink link_;
    int32_t p_emulation;
    bool isDKAirCash_ = false;
    uint32_t endCheckedBlockTimeoutMillis_;
    int64_t dataTimeoutSeconds_ = -1;
    std::optional<std::string> firmwareInformation_;
    std::vector<platform::Bytes> dipSwitchInformation_;
};

// "BT:" ports.
class BluetoothPort final : public ExternalAccessoryPort {
public:
    using ExternalAccessoryPort::ExternalAccessoryPort;
};

// "USB:" ports: their own accessory choice, ten times shorter waits, and no dip switches,
// button security or AT link drop.
class USBPort final : public ExternalAccessoryPort {
public:
    using ExternalAccessoryPort::ExternalAccessoryPort;

    bool retrieveDipSwitchInformation() override { return false; }
    int64_t retrieveButtonSecurityTimeout() override { return -1; }
    bool disconnect() override { return false; }
    bool isDKAirCash() const override { return false; }
    double secShortInterval() const override { return 0.01; }
    double secInterval() const override { return 0.02; }

protected:
    std::shared_ptr<platform::accessory::Accessory> choose() override;
};

} // namespace printerport
