#pragma once

#include "platform/bluetooth/Central.h"
#include "platform/dispatch/ClockSemaphore.h"
#include "platform/dispatch/Queue.h"
#include "printer-port/ProxiPRNTSettings.h"
#include "printer-port/Queue.h"

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace printerport {

// What the proximity manager reports. Either operation may be left out.
struct SMProxiPRNTManagerDelegate {
    // A dongle's smoothed RSSI, with the registered port it marks ("" and 0 when none).
    std::function<void(const std::string& portName, int32_t deviceType, const std::string& mac,
                       int rssi)>
        didDiscoverPort;
    // A dongle that has gone silent.
    std::function<void(const std::string& portName, const std::string& mac)> didUpdateState;
};

// Proximity printing: the table of registered printers with their dongles, a scan for dongle
// advertisements whose RSSI is smoothed and reported per advertisement, the report of dongles
// gone silent, and the calibration of a dongle's reference RSSI.
class SMProxiPRNTManager : public platform::bluetooth::CentralDelegate {
public:
    static constexpr const char* kDongleService = "4F37D906-3F43-440C-98E0-9E709971CADF";

    // The process-wide instance: events on a queue of its own, timers on the main queue.
    static SMProxiPRNTManager& sharedManager();
    // An instance with its central's events on `events`, its timers on `timers` and its pauses
    // and times on `clock`.
    static std::shared_ptr<SMProxiPRNTManager> create(platform::Queue& events,
                                                      platform::Queue& timers,
                                                      std::shared_ptr<platform::Clock> clock);
    ~SMProxiPRNTManager() override;

    void setSettings(ProxiPRNTSettings settings);
    ProxiPRNTSettings getSettings() const;
    void addSettingForPrinterPortName(const std::optional<std::string>& portName,
                                      const std::optional<std::string>& portSettings,
                                      bool withDrawer,
                                      const std::optional<std::string>& dongleMACAddr,
                                      std::optional<int> rssiThreshold,
                                      const std::string& nickName);
    void addSettingForDKAirCashPortName(const std::optional<std::string>& portName,
                                        const std::optional<std::string>& portSettings,
                                        const std::optional<std::string>& dongleMACAddr,
                                        std::optional<int> rssiThreshold,
                                        const std::string& nickName);
    void removeSettingWithPortName(const std::optional<std::string>& portName);
    std::optional<std::string> serializedSettings() const;
    bool deserializeSettings(const std::string& bytes);
    std::optional<std::string> getPortNameFromMACAddr(const std::string& mac) const;
    // The address a dongle's advertised name spells from its third character on; none when the
    // name is too short to hold one.
    static std::optional<std::string> getMACAddressFromName(const std::string& name);
    static bool isValidateMACAddr(const std::string&) { return true; }

    bool startScan();
    bool startScan(uint64_t samplingNumber);
    void restartScan();
    void stopScan();
    bool isLECapableHardware();
    // A reference RSSI, or 127; blocks up to 7 s.
    int calibrateActionArea(const std::string& mac);
    int getRSSI(const std::string& mac) const;
    void eventRepeatTimer();

    std::shared_ptr<SMProxiPRNTManagerDelegate> delegate() const;
    void setDelegate(std::shared_ptr<SMProxiPRNTManagerDelegate> delegate);
    uint64_t samplingNumber() const { return samplingNumber_; }

    void centralDidDiscover(platform::bluetooth::Central&,
                            const std::shared_ptr<platform::bluetooth::Peripheral>&,
                            const platform::bluetooth::Advertisement& advertisement) override;

private:
    struct Record {
        std::unique_ptr<Queue<int>> raw;
        std::unique_ptr<Queue<int>> max;
        std::unique_ptr<Queue<int>> output;
        platform::TimePoint lastUpdate;
    };
    SMProxiPRNTManager(platform::Queue& events, platform::Queue& timers,
                       std::shared_ptr<platform::Clock> clock);
    void addSetting(const std::optional<std::string>& portName, const ProxiPRNTEntry& entry,
                    bool addressMissing);
    std::optional<std::string> dongleAddress(const platform::bluetooth::Advertisement& a) const;
    bool takeCalibrationSample(const std::string& mac, int rssi);
    std::optional<int> smooth(const std::string& mac, int rssi);
    void report(const std::string& mac, int rssi);
    void onEvents(const std::function<void()>& fn) { events_.sync(fn); }
    void scheduleSweep();
    void scheduleRestart();

    platform::Queue& events_;
    platform::Queue& timers_;
    std::shared_ptr<platform::Clock> clock_;
    std::shared_ptr<platform::bluetooth::CentralDelegate> relay_;
    std::shared_ptr<platform::bluetooth::Central> manager_;
    std::shared_ptr<SMProxiPRNTManagerDelegate> delegate_;
    std::atomic<uint64_t> samplingNumber_ = 7;

    mutable std::mutex delegateLock_;
    mutable std::mutex scanLock_;
    bool scanning_ = false;
    std::optional<platform::TimerId> restartTimer_;
    std::optional<platform::TimerId> sweepTimer_;
    mutable std::mutex calibrationLock_;
    bool calibrating_ = false;
    bool calibrationComplete_ = false;
    std::string calibrationTarget_;
    std::vector<int> calibrationSamples_;
    mutable std::mutex rssiLock_;
    std::map<std::string, Record> rssiData_;
    mutable std::mutex settingsLock_;
    ProxiPRNTSettings mutableSettings_;
};

} // namespace printerport
