#pragma once

#include "platform/bluetooth/Central.h"
#include "platform/dispatch/ClockSemaphore.h"
#include "platform/dispatch/SerialQueue.h"
#include "platform/foundation/Bytes.h"
#include "platform/foundation/Error.h"
#include "printer-port/OnyxPrinterStatus.h"
#include "printer-port/PortInfo.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace printerport {

using ErrorOut = std::optional<platform::Error>*;

// The process-wide cache from the text a port was opened with to the identifier of the
// peripheral that answered, so that the next open of the same printer connects without a scan.
class ONYX_BLEPortManager {
public:
    static ONYX_BLEPortManager& sharedManager();

    std::map<std::string, std::string> uuidList() const;
    void setUuidList(std::map<std::string, std::string> list);
    std::optional<std::string> identifierFor(const std::string& target) const;
    void remember(const std::string& target, const std::string& identifier);
    void forget(const std::string& target);

private:
    ONYX_BLEPortManager() = default;
    mutable std::mutex mutex_;
    std::map<std::string, std::string> uuidList_;
};

// The Bluetooth LE transport of portable onyx printers: finds them by their advertisements,
// opens one by advertised name or MAC address, writes every byte to the output characteristic in
// acknowledged chunks and gathers what the input characteristic notifies. Operations block their
// caller; the central's events run on a private serial queue and hand over through a semaphore.
class BLEPort : public platform::bluetooth::CentralDelegate {
public:
    // Ports the facade creates wait on this clock (monotonic unless a test sets its own).
    static void setDefaultClock(std::shared_ptr<platform::Clock> clock);
    static std::shared_ptr<BLEPort> create();
    static std::shared_ptr<BLEPort> create(std::shared_ptr<platform::Clock> clock);
    ~BLEPort() override;
    BLEPort(const BLEPort&) = delete;
    BLEPort& operator=(const BLEPort&) = delete;

    // Printers heard within 3.5 s, or none when Bluetooth LE did not come on in time.
    std::optional<std::vector<PortInfo>> searchPrinter();
    bool openWithName(const std::string& target, uint64_t timeoutSec, ErrorOut error);
    // The whole length, or -1.
    int64_t sendData(const platform::Bytes& data, ErrorOut error);
    platform::Bytes receiveDataWithError(ErrorOut error);
    bool getParsedStatus(OnyxPrinterStatus_2& status, uint64_t timeoutSec, bool sendCommands);
    bool beginCheckedBlock(OnyxPrinterStatus_2& status);
    // The limit is endCheckedBlockTimeoutMillis(); the 8-bit argument is not used.
    bool endCheckedBlock(OnyxPrinterStatus_2& status, uint8_t timeoutMillis);
    void close();
    bool connected();
    bool retrieveFirmwareInformation();
    bool retrieveDipSwitchInformation() { return false; }

    std::optional<std::string> firmwareInformation() const;
    void setFirmwareInformation(std::optional<std::string> text);
    uint64_t endCheckedBlockTimeoutMillis() const;
    void setEndCheckedBlockTimeoutMillis(uint64_t millis);
    std::optional<platform::Error> lastError() const;
    void setLastError(std::optional<platform::Error> error);

    // Central events, on the private queue.
    void centralDidUpdateState(platform::bluetooth::Central&,
                               platform::bluetooth::PowerState state) override;
    void centralDidDiscover(platform::bluetooth::Central&,
                            const std::shared_ptr<platform::bluetooth::Peripheral>& peripheral,
                            const platform::bluetooth::Advertisement& advertisement) override;
    void centralDidConnect(platform::bluetooth::Central&,
                           const std::shared_ptr<platform::bluetooth::Peripheral>&) override;
    void centralDidFailToConnect(platform::bluetooth::Central&,
                                 const std::shared_ptr<platform::bluetooth::Peripheral>&,
                                 const platform::Error& error) override;
    void centralDidDisconnect(platform::bluetooth::Central&,
                              const std::shared_ptr<platform::bluetooth::Peripheral>&,
                              const std::optional<platform::Error>& error) override;

private:
    using PeripheralPtr = std::shared_ptr<platform::bluetooth::Peripheral>;
    explicit BLEPort(std::shared_ptr<platform::Clock> clock);

    void resetSemaphore() { p_semaphore.reset(); }
    bool waitUntil(platform::TimePoint deadline) { return p_semaphore.waitUntil(deadline); }
    void eventEnded(std::optional<platform::Error> error);
    bool poweredOn();
    PeripheralPtr peripheral() const;
    void onQueue(std::function<void()> fn) { p_dispatchQueue->sync(fn); }
    bool findPeripheral(const std::string& target, platform::TimePoint deadline);
    bool connectAndFindService(const std::string& target, uint64_t timeoutSec,
                               platform::TimePoint deadline, ErrorOut error);
    bool prepareCharacteristics(platform::TimePoint deadline, ErrorOut error);
    bool enableNotifications(const platform::bluetooth::Characteristic& c,
                             platform::TimePoint deadline, ErrorOut error);
    void takeValue(const platform::Bytes& value);
    void emptyReceiveBuffer();
    void pause(int millis);
    int64_t wholeSecondsSince(platform::TimePoint start) const;

    std::shared_ptr<platform::Clock> clock_;
    // Hands the central's events to the port; the central holds it weakly, so that the port is
    // never destroyed on its own queue.
    std::shared_ptr<platform::bluetooth::CentralDelegate> relay_;
    std::optional<std::string> p_targetName;
    std::shared_ptr<platform::bluetooth::Central> p_centralManager;
    PeripheralPtr p_peripheral;
    bool p_isConnecting = false;
    std::optional<platform::bluetooth::Characteristic> p_inputCharacteristic;
    std::optional<platform::bluetooth::Characteristic> p_outputCharacteristic;
    std::vector<PortInfo> p_discoveredPeripherals;
    std::unique_ptr<platform::SerialQueue> p_dispatchQueue;
    platform::ClockSemaphore p_semaphore;
    uint64_t p_timeoutSec = 0;
    platform::Bytes p_receiveBuffer;
    std::optional<std::string> firmwareInformation_;
    uint64_t endCheckedBlockTimeoutMillis_ = 0;
    std::optional<platform::Error> lastError_;
    std::vector<platform::bluetooth::Service> foundServices_;
    std::vector<platform::bluetooth::Characteristic> foundCharacteristics_;
    // Guards everything the events touch.
    mutable std::mutex mutex_;
};

} // namespace printerport
