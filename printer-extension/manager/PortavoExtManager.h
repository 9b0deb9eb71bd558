#pragma once

#include "platform/dispatch/ClockSemaphore.h"
#include "printer-extension/manager/AccessoryEventSource.h"
#include "printer-extension/manager/PortavoExtManagerDelegate.h"
#include "printer-port/SMPort.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// Keeps one printer port open while its owner works and watches the printer, its cash drawer
// and the barcode reader behind it from background tasks, reporting every change to the
// delegate on the main queue. The owner prints through port() while it holds lock(), which
// makes the watch tasks skip their polls.
class PortavoExtManager : public std::enable_shared_from_this<PortavoExtManager> {
public:
    static std::shared_ptr<PortavoExtManager> initWithType(
        int64_t type, const std::string& portName, const std::string& portSettings,
        uint64_t ioTimeoutMillis,
        std::shared_ptr<platform::Clock> clock = std::make_shared<platform::MonotonicClock>(),
        std::shared_ptr<AccessoryEventSource> accessories = platformAccessories());
    // The platform accessory manager's events.
    static std::shared_ptr<AccessoryEventSource> platformAccessories();
    ~PortavoExtManager();
    PortavoExtManager(const PortavoExtManager&) = delete;
    PortavoExtManager& operator=(const PortavoExtManager&) = delete;

    bool connect();
    bool disconnect();

    std::shared_ptr<printerport::SMPort> port() const;
    int64_t printerStatus() const { return printerStatus_; }
    int64_t printerPaperStatus() const { return printerPaperStatus_; }
    int64_t printerCoverStatus() const { return printerCoverStatus_; }
    int64_t cashDrawerStatus() const { return cashDrawerStatus_; }
    int64_t barcodeReaderStatus() const { return barcodeReaderStatus_; }
    bool cashDrawerOpenActiveHigh() const { return cashDrawerOpenActiveHigh_; }
    void setCashDrawerOpenActiveHigh(bool activeHigh) { cashDrawerOpenActiveHigh_ = activeHigh; }
    std::shared_ptr<PortavoExtManagerDelegate> delegate() const;
    void setDelegate(const std::shared_ptr<PortavoExtManagerDelegate>& delegate);
    std::recursive_mutex& lock() { return lock_; }
    int64_t type() const { return type_; }
    void setType(int64_t type) { type_ = type; }
    const std::string& portName() const { return portName_; }
    void setPortName(const std::string& name) { portName_ = name; }
    const std::string& portSettings() const { return portSettings_; }
    void setPortSettings(const std::string& settings) { portSettings_ = settings; }
    uint64_t ioTimeoutMillis() const { return ioTimeoutMillis_; }
    void setIoTimeoutMillis(uint64_t millis) { ioTimeoutMillis_ = millis; }
    bool active() const { return active_; }

    // The accessory event handlers; public so that the platform's events can reach them.
    void didAccessoryConnect(const AccessoryEvent& accessory);
    void didAccessoryDisconnect(const AccessoryEvent& accessory);

private:
    PortavoExtManager(int64_t type, std::string portName, std::string portSettings,
                      uint64_t ioTimeoutMillis, std::shared_ptr<platform::Clock> clock,
                      std::shared_ptr<AccessoryEventSource> accessories);

    bool enterGuard();
    void leaveGuard();
    bool connectInternal();
    bool disconnectInternal();
    void openPortOnMainThread();
    void releasePortOnMainThread();
    void resetStatuses();
    bool isAccessoryPort() const;
    bool matchesAccessory(const AccessoryEvent& accessory) const;
    void startListeningToAccessories();
    void stopListeningToAccessories();

    // The watch tasks (one pass each, run by runTask until the stop signal).
    void runTask(platform::Duration skippedPause, const std::function<platform::Duration()>& pass);
    platform::Duration watchPrinterPass(platform::TimePoint& lastStatusWord);
    platform::Duration watchBarcodeReaderPass();
    bool printerStatusChanged(const printerport::OnyxPrinterStatus_2& status);
    bool markPrinterUnreachable();
    void markReaderUnreachable();
    void reportBarcodeReader(uint8_t statusByte);
    void sendReaderRequest(printerport::SMPort& port, uint8_t request);
    void fetchBarcodeData(printerport::SMPort& port);

    // Queues the plain and the manager form of an event on the main queue.
    void deliver(void (PortavoExtManagerDelegate::*plain)(),
                 void (PortavoExtManagerDelegate::*withManager)(PortavoExtManager&));
    void deliverStatusWord(const std::string& word);
    void deliverBarcodeData(const platform::Bytes& data);
    void post(std::function<void(PortavoExtManagerDelegate&)> call);

    std::shared_ptr<printerport::SMPort> port_;
    mutable std::mutex portMutex_;
    std::atomic<int64_t> printerStatus_{0};
    std::atomic<int64_t> printerPaperStatus_{0};
    std::atomic<int64_t> printerCoverStatus_{0};
    std::atomic<int64_t> cashDrawerStatus_{0};
    std::atomic<int64_t> barcodeReaderStatus_{0};
    std::atomic<bool> cashDrawerOpenActiveHigh_{true};
    std::weak_ptr<PortavoExtManagerDelegate> delegate_;
    mutable std::mutex delegateMutex_;
    std::recursive_mutex lock_;
    int64_t type_;
    std::string portName_;
    std::string portSettings_;
    uint64_t ioTimeoutMillis_;
    std::vector<std::thread> dispatchGroup_;
    // The watch tasks' pauses and waits run on it; tests move it themselves.
    std::shared_ptr<platform::Clock> clock_;
    platform::ClockSemaphore terminateTaskSemaphore_;
    bool active_ = false;
    std::mutex methodUsedLock_;
    bool methodUsed_ = false;
    std::shared_ptr<AccessoryEventSource> accessories_;
    std::optional<AccessoryEventSource::Token> accessoryToken_;
};
