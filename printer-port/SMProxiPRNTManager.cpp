/*
 * Turns dongle advertisements into smoothed signal reports and measures a reference signal for
 * calibration. An advertisement gives an address and a reading; a running calibration takes it,
 * otherwise it passes through smoothing to the delegate. Two timers run during a scan: one
 * restarts it, the other sweeps out silent dongles. Scanning and calibration share one flag, so
 * they exclude each other. Separate locks guard the scan state, calibration, readings, settings
 * and delegate; where scan and calibration locks are both held, the scan lock is taken first.
 */
#include "printer-port/SMProxiPRNTManager.h"

#include "platform/bluetooth/DelegateRelay.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/SerialQueue.h"
#include "platform/foundation/Log.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace printerport {

using namespace platform::bluetooth;

namespace {
constexpr auto kSilence = std::chrono::seconds(5);
constexpr auto kSweepEvery = std::chrono::seconds(5);
constexpr auto kRestartEvery = std::chrono::seconds(120);
constexpr int kNoReading = 127;
constexpr size_t kCalibrationSamples = 15;
constexpr size_t kSkippedSamples = 4;
constexpr int kCalibrationLooks = 14;
constexpr const char* kDuplicate =
    "A duplicate execution reuest with 'startScan' or 'calibrateActionArea' was found.";
} // namespace

SMProxiPRNTManager& SMProxiPRNTManager::sharedManager() {
    // Declared before the manager so that it is destroyed after it: the manager's destructor still
    // runs work on this queue.
    static platform::SerialQueue events("app.till.printerport.proxiprnt");
    static std::shared_ptr<SMProxiPRNTManager> manager =
        create(events, platform::mainQueue(), std::make_shared<platform::MonotonicClock>());
    return *manager;
}

std::shared_ptr<SMProxiPRNTManager>
SMProxiPRNTManager::create(platform::Queue& events, platform::Queue& timers,
                           std::shared_ptr<platform::Clock> clock) {
    // The constructor is private, so std::make_shared can't be used here.
    std::shared_ptr<SMProxiPRNTManager> manager(
        new SMProxiPRNTManager(events, timers, std::move(clock)));
    // The relay must exist before the central, which is created with it on the event queue.
    manager->relay_ = std::make_shared<DelegateRelay>(*manager);
    manager->onEvents([&] { manager->manager_ = Central::create(events, manager->relay_); });
    return manager;
}

SMProxiPRNTManager::SMProxiPRNTManager(platform::Queue& events, platform::Queue& timers,
                                       std::shared_ptr<platform::Clock> clock)
    : events_(events), timers_(timers), clock_(std::move(clock)) {}

SMProxiPRNTManager::~SMProxiPRNTManager() {
    // The scan is stopped first because stopScan still uses the central that the next line drops.
    stopScan();
    onEvents([this] { manager_.reset(); });
}

std::shared_ptr<SMProxiPRNTManagerDelegate> SMProxiPRNTManager::delegate() const {
    std::lock_guard lock(delegateLock_);
    return delegate_;
}

void SMProxiPRNTManager::setDelegate(std::shared_ptr<SMProxiPRNTManagerDelegate> delegate) {
    std::lock_guard lock(delegateLock_);
    delegate_ = std::move(delegate);
}

// Skips two characters and joins the next twelve in pairs: "AB001122334455" gives
// "00:11:22:33:44:55". The characters aren't checked to be hexadecimal, and anything after the
// fourteenth is ignored.
std::optional<std::string> SMProxiPRNTManager::getMACAddressFromName(const std::string& name) {
    constexpr size_t kNameLength = 14;
    if (name.size() < kNameLength) {
        return std::nullopt;
    }
    std::string mac;
    for (size_t at = 2; at < kNameLength; at += 2) {
        if (at > 2) {
            mac.push_back(':');
        }
        mac.append(name, at, 2);
    }
    return mac;
}

std::optional<std::string> SMProxiPRNTManager::dongleAddress(const Advertisement& a) const {
    const auto& data = a.manufacturerData;
    // Data starting with FF FF must hold six address bytes after it; if it is shorter there is no
    // address, and the name isn't tried.
    if (data.size() >= 2 && data[0] == 0xFF && data[1] == 0xFF) {
        if (data.size() < 8) {
            return std::nullopt;
        }
        // Six pairs and five colons make 17 characters, plus the terminator. The digits are upper
        // case, and addresses are compared exactly, so a registered address must be written the
        // same way.
        char mac[18];
        std::snprintf(mac, sizeof mac, "%02X:%02X:%02X:%02X:%02X:%02X", data[2], data[3], data[4],
                      data[5], data[6], data[7]);
        return mac;
    }
    return getMACAddressFromName(a.name.value_or(""));
}

void SMProxiPRNTManager::centralDidDiscover(Central&, const std::shared_ptr<Peripheral>&,
                                            const Advertisement& advertisement) {
    // Without a delegate the advertisement is dropped before calibration too, so a calibration
    // collects samples only while a delegate is set.
    if (!delegate() || advertisement.manufacturerData.empty()) {
        return;
    }
    auto mac = dongleAddress(advertisement);
    int rssi = advertisement.rssi;
    // An address built from bytes holds only hexadecimal digits and colons, so "SM" can come only
    // from an advertised name.
    if (!mac || rssi == kNoReading || mac->find("SM") != std::string::npos) {
        return;
    }
    if (takeCalibrationSample(*mac, rssi)) {
        return;
    }
    if (auto value = smooth(*mac, rssi)) {
        report(*mac, *value);
    }
}

bool SMProxiPRNTManager::takeCalibrationSample(const std::string& mac, int rssi) {
    std::lock_guard lock(calibrationLock_);
    if (!calibrating_) {
        return false;
    }
    if (mac == calibrationTarget_ && !calibrationComplete_) {
        calibrationSamples_.push_back(rssi);
        calibrationComplete_ = calibrationSamples_.size() >= kCalibrationSamples;
    }
    // Readings of other dongles, and those after the last needed sample, are also claimed here, so
    // nothing is smoothed or reported while calibrating.
    return true;
}

// The newest window's strongest reading, held at the last report when it jumps by more than 2
// unless every earlier step of the history jumped as well.
std::optional<int> SMProxiPRNTManager::smooth(const std::string& mac, int rssi) {
    std::lock_guard lock(rssiLock_);
    auto it = rssiData_.find(mac);
    if (it == rssiData_.end()) {
        Record record{Queue<int>::queueWithSize(samplingNumber_),
                      Queue<int>::queueWithSize(samplingNumber_),
                      Queue<int>::queueWithSize(samplingNumber_), clock_->now()};
        // The first reading only opens the record. With a window of 7, the seventh reading gives
        // the first report.
        record.raw->enqueue(rssi);
        rssiData_.emplace(mac, std::move(record));
        return std::nullopt;
    }
    Record& r = it->second;
    r.raw->enqueue(rssi);
    r.lastUpdate = clock_->now();
    // The size comes from the record, so a later change of samplingNumber_ affects only dongles
    // recorded after it.
    uint64_t n = r.raw->maxCount();
    if (r.raw->count() < n) {
        return std::nullopt;
    }
    auto raw = r.raw->queue();
    int m = *std::max_element(raw.begin(), raw.end());
    int v = m;
    if (r.output->count() >= n) {
        int last = *r.output->lastObject();
        if (std::abs(last - m) > 2) {
            // Compares each stored maximum with the report before it. If the last report was -60
            // and the maximum is now -50, one earlier pair such as -60 and -61 is enough to report
            // -60 again. `max` and `output` grow together and n is at least 1, so the count here
            // isn't 0.
            for (size_t i = r.max->count() - 1; i >= 1; --i) {
                if (std::abs((*r.output)[i - 1] - (*r.max)[i]) <= 2) {
                    v = last;
                    break;
                }
            }
        }
    }
    // The unheld maximum is stored even when the report was held, so a lasting change can in time
    // fill the history with jumps and get through.
    r.max->enqueue(m);
    r.output->enqueue(v);
    return v;
}

void SMProxiPRNTManager::report(const std::string& mac, int rssi) {
    auto d = delegate();
    if (!d || !d->didDiscoverPort) {
        return;
    }
    std::string portName;
    int32_t deviceType = 0;
    // The lookup takes and releases the settings lock itself, so it must run before the lock
    // below. The entry may be removed in between, which is why it is searched for again.
    if (auto name = getPortNameFromMACAddr(mac)) {
        std::lock_guard lock(settingsLock_);
        portName = *name;
        auto it = mutableSettings_.find(*name);
        deviceType = it == mutableSettings_.end() ? 0 : it->second.deviceType;
    }
    d->didDiscoverPort(portName, deviceType, mac, rssi);
}

// Gives 127 for an unknown dongle and 0 for one whose window hasn't filled yet.
int SMProxiPRNTManager::getRSSI(const std::string& mac) const {
    std::lock_guard lock(rssiLock_);
    auto it = rssiData_.find(mac);
    if (it == rssiData_.end()) {
        return kNoReading;
    }
    return it->second.output->lastObject().value_or(0);
}

// Silent dongles are removed whether or not the delegate hears of it, and it hears of it with
// no lock held.
void SMProxiPRNTManager::eventRepeatTimer() {
    std::vector<std::string> gone;
    {
        std::lock_guard lock(rssiLock_);
        auto now = clock_->now();
        for (auto it = rssiData_.begin(); it != rssiData_.end();) {
            // With a sweep every 5 seconds, a dongle is usually dropped 5 to 10 seconds after its
            // last advertisement. If it returns, it starts with an empty window.
            if (now - it->second.lastUpdate >= kSilence) {
                gone.push_back(it->first);
                it = rssiData_.erase(it);
            } else {
                ++it;
            }
        }
    }
    auto d = delegate();
    if (!d || !d->didUpdateState) {
        return;
    }
    for (const auto& mac : gone) {
        d->didUpdateState(getPortNameFromMACAddr(mac).value_or(""), mac);
    }
}

bool SMProxiPRNTManager::isLECapableHardware() {
    // An unknown state is polled ten times, 100 ms apart, to give the central time to settle;
    // another state decides at once.
    for (int look = 0; look < 10; ++look) {
        PowerState state = PowerState::Unknown;
        onEvents([&] { state = manager_->state(); });
        if (state == PowerState::PoweredOn) {
            return true;
        }
        if (state != PowerState::Unknown) {
            return false;
        }
        platform::sleepOn(clock_, std::chrono::milliseconds(100));
    }
    return false;
}

bool SMProxiPRNTManager::startScan() {
    // Checked before the scan lock is taken, since it can sleep for about a second.
    if (!isLECapableHardware()) {
        platform::log("Bluetooth Low Energy is not supported.");
        return false;
    }
    std::lock_guard lock(scanLock_);
    if (scanning_) {
        platform::log(kDuplicate);
        return false;
    }
    restartScan();
    scheduleRestart();
    scheduleSweep();
    scanning_ = true;
    return true;
}

bool SMProxiPRNTManager::startScan(uint64_t samplingNumber) {
    if (samplingNumber == 0) {
        return false;
    }
    samplingNumber_ = samplingNumber;
    return startScan();
}

void SMProxiPRNTManager::scheduleRestart() {
    restartTimer_ = timers_.after(kRestartEvery, [this] {
        std::lock_guard lock(scanLock_);
        // stopScan empties the timer, so a callback that was already waiting for the lock ends
        // here without scheduling another.
        if (restartTimer_) {
            restartScan();
            scheduleRestart();
        }
    });
}

void SMProxiPRNTManager::scheduleSweep() {
    sweepTimer_ = timers_.after(kSweepEvery, [this] {
        {
            std::lock_guard lock(scanLock_);
            if (!sweepTimer_) {
                return;
            }
            scheduleSweep();
        }
        // Runs after the scan lock is released, so a delegate called from here can call stopScan
        // without blocking on a lock its own thread holds.
        eventRepeatTimer();
    });
}

void SMProxiPRNTManager::restartScan() {
    onEvents([this] {
        manager_->stopScan();
        // Duplicates are needed because smoothing relies on repeated advertisements from the same
        // dongle.
        manager_->scanForPeripherals({kDongleService}, {.allowDuplicates = true});
    });
}

void SMProxiPRNTManager::stopScan() {
    {
        std::lock_guard lock(scanLock_);
        for (auto* timer : {&restartTimer_, &sweepTimer_}) {
            if (*timer) {
                timers_.cancel(**timer);
                timer->reset();
            }
        }
        std::lock_guard calibration(calibrationLock_);
        calibrating_ = false;
        scanning_ = false;
    }
    // Outside the scan lock: a timer waiting for that lock may be running on the event queue.
    onEvents([this] { manager_->stopScan(); });
}

// Collects 15 readings of one dongle, ignores the first 4 and returns the second strongest of the
// other 11. It gives 127 when a scan or calibration is already running or too few readings arrive
// in time.
int SMProxiPRNTManager::calibrateActionArea(const std::string& mac) {
    {
        std::lock_guard lock(scanLock_);
        if (scanning_) {
            platform::log(kDuplicate);
            return kNoReading;
        }
        {
            // The target and flags are set before the scan starts, so the first advertisement
            // already finds them ready.
            std::lock_guard calibration(calibrationLock_);
            calibrationTarget_ = mac;
            calibrationSamples_.clear();
            calibrating_ = true;
            calibrationComplete_ = false;
        }
        scanning_ = true;
    }
    onEvents([this] { manager_->scanForPeripherals({}, {.allowDuplicates = true}); });
    for (int look = 0; look < kCalibrationLooks; ++look) {
        {
            // The lock is released before the sleep, so that samples can be added meanwhile.
            std::lock_guard calibration(calibrationLock_);
            if (calibrationComplete_) {
                break;
            }
        }
        platform::sleepOn(clock_, std::chrono::milliseconds(500));
    }
    // Ends sampling before the result is read. It takes the calibration lock itself, so it must
    // come before the lock below.
    stopScan();
    std::lock_guard calibration(calibrationLock_);
    std::vector<int> samples = std::move(calibrationSamples_);
    calibrationSamples_.clear();
    if (!calibrationComplete_) {
        return kNoReading;
    }
    int largest = -127;
    int second = -127;
    for (size_t i = kSkippedSamples; i < samples.size() && i < kCalibrationSamples; ++i) {
        // For -60, -58, -59 the pair (largest, second) goes (-60, -127), (-58, -60), (-58, -59),
        // and -59 is returned. A single stray peak is thus left out.
        if (samples[i] > largest) {
            second = largest;
            largest = samples[i];
        } else if (samples[i] > second) {
            second = samples[i];
        }
    }
    return second;
}

} // namespace printerport
