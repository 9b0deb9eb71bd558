/*
 * Turns the central's asynchronous events into blocking calls: an operation resets p_semaphore,
 * starts its request on p_dispatchQueue and waits, while the event or callback stores its outcome
 * and signals. Opening goes through power, a cached or scanned peripheral, connection, service and
 * characteristics in that order, and the waits of these steps share one deadline. Sending needs
 * the output characteristic found there, and notified bytes gather in p_receiveBuffer until a
 * caller takes them. Code here releases mutex_ before it calls onQueue, because the queued work
 * may lock it too.
 */
#include "printer-port/BLEPort.h"

#include "platform/bluetooth/DelegateRelay.h"
#include "printer-port/BLEAdvertisement.h"

#include <algorithm>
#include <cctype>

namespace printerport {

using namespace platform::bluetooth;
using platform::Bytes;
using platform::Result;
using platform::TimePoint;

namespace {

std::mutex defaultClockMutex;
// Hands out a reference to the shared pointer itself, so callers hold defaultClockMutex while they
// copy or replace it.
std::shared_ptr<platform::Clock>& defaultClock() {
    static std::shared_ptr<platform::Clock> clock = std::make_shared<platform::MonotonicClock>();
    return clock;
}

// Turns a success into no error, so that callbacks can pass either outcome straight to eventEnded.
template <typename T> std::optional<platform::Error> errorOf(const Result<T>& r) {
    return r ? std::nullopt : std::optional<platform::Error>(r.error());
}

bool equalsIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               // std::tolower is undefined for negative values, hence the unsigned char
               // parameters.
               return std::tolower(x) == std::tolower(y);
           });
}

} // namespace

ONYX_BLEPortManager& ONYX_BLEPortManager::sharedManager() {
    static ONYX_BLEPortManager manager;
    return manager;
}

std::map<std::string, std::string> ONYX_BLEPortManager::uuidList() const {
    std::lock_guard lock(mutex_);
    return uuidList_;
}

void ONYX_BLEPortManager::setUuidList(std::map<std::string, std::string> list) {
    std::lock_guard lock(mutex_);
    uuidList_ = std::move(list);
}

std::optional<std::string> ONYX_BLEPortManager::identifierFor(const std::string& target) const {
    std::lock_guard lock(mutex_);
    auto it = uuidList_.find(target);
    return it == uuidList_.end() ? std::nullopt : std::optional<std::string>(it->second);
}

void ONYX_BLEPortManager::remember(const std::string& target, const std::string& identifier) {
    std::lock_guard lock(mutex_);
    // emplace leaves an existing entry as it is, so a new identifier for a known target is stored
    // only after forget() or setUuidList() has removed the old one.
    uuidList_.emplace(target, identifier);
}

void ONYX_BLEPortManager::forget(const std::string& target) {
    std::lock_guard lock(mutex_);
    uuidList_.erase(target);
}

void BLEPort::setDefaultClock(std::shared_ptr<platform::Clock> clock) {
    std::lock_guard lock(defaultClockMutex);
    // Null brings back a new monotonic clock. Ports that already exist keep the clock they were
    // created with.
    defaultClock() = clock ? std::move(clock) : std::make_shared<platform::MonotonicClock>();
}

std::shared_ptr<BLEPort> BLEPort::create() {
    std::shared_ptr<platform::Clock> clock;
    {
        std::lock_guard lock(defaultClockMutex);
        clock = defaultClock();
    }
    return create(std::move(clock));
}

// The relay needs a finished port to refer to, so it is made after construction, and the central
// after the relay it reports to.
std::shared_ptr<BLEPort> BLEPort::create(std::shared_ptr<platform::Clock> clock) {
    std::shared_ptr<BLEPort> port(new BLEPort(std::move(clock)));
    port->relay_ = std::make_shared<DelegateRelay>(*port);
    // Creating the central on the serial queue keeps its events from running there before
    // p_centralManager is set.
    port->onQueue(
        [&] { port->p_centralManager = Central::create(*port->p_dispatchQueue, port->relay_); });
    return port;
}

// Members are initialised in the order of their declaration, so clock_ has copied the pointer
// before p_semaphore moves it away.
BLEPort::BLEPort(std::shared_ptr<platform::Clock> clock)
    : clock_(clock),
      p_dispatchQueue(std::make_unique<platform::SerialQueue>("app.till.printerport.bleport")),
      p_semaphore(std::move(clock)) {}

BLEPort::~BLEPort() {
    // The central and the peripheral belong to the queue; they go there, before the queue.
    onQueue([this] {
        p_peripheral.reset();
        p_centralManager.reset();
    });
    // Left to implicit destruction, the queue would outlive mutex_ and p_semaphore, which are
    // declared after it and which its work uses.
    p_dispatchQueue.reset();
}

// The outcome is stored before the signal, so the caller that wakes finds it in lastError().
void BLEPort::eventEnded(std::optional<platform::Error> error) {
    setLastError(std::move(error));
    p_semaphore.signal();
}

void BLEPort::centralDidUpdateState(Central&, PowerState state) {
    // Other states do not wake a waiter; it runs into its deadline and then asks poweredOn()
    // again.
    if (state == PowerState::PoweredOn) {
        p_semaphore.signal();
    }
}

// Serves two modes, told apart by p_targetName: without a target each new printer is listed for
// searchPrinter, with one the first match becomes the peripheral to open. Advertisements that are
// not from the maker's printers are dropped in both.
void BLEPort::centralDidDiscover(Central&, const PeripheralPtr& peripheral,
                                 const Advertisement& advertisement) {
    std::string name = advertisement.name.value_or(peripheral->name().value_or(""));
    auto printer = readBLEPrinterAdvertisement(advertisement.manufacturerData);
    if (!printer) {
        return;
    }
    std::lock_guard lock(mutex_);
    if (!p_targetName) {
        // A printer that advertises again in the same search is listed once.
        bool listed = std::any_of(
            p_discoveredPeripherals.begin(), p_discoveredPeripherals.end(),
            [&](const PortInfo& info) { return info.macAddress() == printer->macAddress; });
        if (!listed) {
            p_discoveredPeripherals.emplace_back("BLE:" + name, printer->macAddress,
                                                 printer->modelName);
        }
        return;
    }
    bool matches = name == *p_targetName || equalsIgnoringCase(printer->macAddress, *p_targetName);
    // The first match stays, so a later advertisement cannot swap the peripheral while it is being
    // opened. The signal ends the scan's wait before its deadline.
    if (matches && !p_peripheral) {
        p_peripheral = peripheral;
        p_semaphore.signal();
    }
}

void BLEPort::centralDidConnect(Central&, const PeripheralPtr&) {
    eventEnded(std::nullopt);
}

void BLEPort::centralDidFailToConnect(Central&, const PeripheralPtr&, const platform::Error& e) {
    eventEnded(e);
}

// A lost link signals as well, so a caller waiting for something else, such as a write's
// acknowledgement, wakes early and has to check the link itself.
void BLEPort::centralDidDisconnect(Central&, const PeripheralPtr&,
                                   const std::optional<platform::Error>& error) {
    eventEnded(error);
}

bool BLEPort::poweredOn() {
    bool on = false;
    onQueue([&] { on = p_centralManager->state() == PowerState::PoweredOn; });
    return on;
}

// Returns a shared pointer of its own, which keeps the peripheral alive for the caller after the
// lock is released, even if close() drops the member.
BLEPort::PeripheralPtr BLEPort::peripheral() const {
    std::lock_guard lock(mutex_);
    return p_peripheral;
}

void BLEPort::pause(int millis) {
    platform::sleepOn(clock_, platform::milliseconds(millis));
}

// Both times are cut to whole seconds before they are subtracted, so the result counts second
// boundaries, not elapsed time: from 5.9 s to 7.1 s it gives 7 - 5 = 2.
int64_t BLEPort::wholeSecondsSince(TimePoint start) const {
    using std::chrono::duration_cast;
    using std::chrono::seconds;
    return duration_cast<seconds>(clock_->now().time_since_epoch()).count() -
           duration_cast<seconds>(start.time_since_epoch()).count();
}

std::optional<std::vector<PortInfo>> BLEPort::searchPrinter() {
    {
        std::lock_guard lock(mutex_);
        // Having no target is what makes centralDidDiscover fill the list.
        p_targetName.reset();
        p_discoveredPeripherals.clear();
    }
    // One deadline covers power-on and scan: if Bluetooth needs 1 s to come on, 2.5 s remain for
    // listening.
    TimePoint deadline = clock_->now() + platform::milliseconds(3500);
    // The reset comes before the state is read, so a power-on between that check and the wait
    // still leaves its signal.
    resetSemaphore();
    if (!poweredOn()) {
        waitUntil(deadline);
        if (!poweredOn()) {
            return std::nullopt;
        }
    }
    onQueue([&] { p_centralManager->scanForPeripherals({}); });
    // Discoveries do not signal in this mode, so the scan goes on to the deadline and can hear
    // several printers.
    p_semaphore.sleepUntil(deadline);
    // Stopping on the queue also lets every advertisement reported before it be handled.
    onQueue([&] { p_centralManager->stopScan(); });
    std::lock_guard lock(mutex_);
    return p_discoveredPeripherals;
}

// A port that is already connected is refused and its link left alone. False does not imply that
// error was filled: running out of time for power-on or for the scan leaves it untouched.
bool BLEPort::openWithName(const std::string& target, uint64_t timeoutSec, ErrorOut error) {
    if (connected()) {
        return false;
    }
    {
        std::lock_guard lock(mutex_);
        p_timeoutSec = timeoutSec;
        p_targetName = target;
        // Each open sets this limit anew, 10 s becoming 10000 ms, so a caller who wants another
        // one sets it after opening.
        endCheckedBlockTimeoutMillis_ = timeoutSec * 1000;
        p_discoveredPeripherals.clear();
    }
    TimePoint deadline = clock_->now() + std::chrono::seconds(timeoutSec);
    resetSemaphore();
    if (!poweredOn()) {
        waitUntil(deadline);
        if (!poweredOn()) {
            return false;
        }
    }
    if (!findPeripheral(target, deadline)) {
        return false;
    }
    auto p = peripheral();
    // The handler is in place before notifications are enabled, so the first bytes the printer
    // sends are not missed.
    onQueue([&] {
        p->setValueHandler([this](const Characteristic&, const Bytes& value) { takeValue(value); });
    });
    return connectAndFindService(target, timeoutSec, deadline, error) &&
           prepareCharacteristics(deadline, error);
}

// Tries the identifier remembered for the target first and scans when the central does not know
// it. The scan's wait ends at the first match or at the deadline; which of the two it was shows in
// whether a peripheral is set.
bool BLEPort::findPeripheral(const std::string& target, TimePoint deadline) {
    if (auto id = ONYX_BLEPortManager::sharedManager().identifierFor(target)) {
        onQueue([&] {
            auto known = p_centralManager->retrievePeripherals({*id});
            if (!known.empty()) {
                std::lock_guard lock(mutex_);
                p_peripheral = known.front();
            }
        });
    }
    if (peripheral()) {
        return true;
    }
    resetSemaphore();
    onQueue([&] { p_centralManager->scanForPeripherals({}); });
    waitUntil(deadline);
    onQueue([&] { p_centralManager->stopScan(); });
    return peripheral() != nullptr;
}

// Connects and looks for the printer service, starting over from the connection when discovery
// ends in a connection timeout. The services are left in foundServices_ for
// prepareCharacteristics.
bool BLEPort::connectAndFindService(const std::string& target, uint64_t timeoutSec,
                                    TimePoint deadline, ErrorOut error) {
    auto& cache = ONYX_BLEPortManager::sharedManager();
    auto p = peripheral();
    TimePoint start = clock_->now();
    for (;;) {
        resetSemaphore();
        onQueue([&] {
            p_centralManager->connect(p);
            // Set with the request, not with its success, so that close() also cancels an attempt
            // that never completed.
            p_isConnecting = true;
        });
        if (!waitUntil(deadline)) {
            // A remembered identifier that no longer connects is dropped, so the next open looks
            // for the printer by scanning.
            cache.forget(target);
            return false;
        }
        if (auto e = lastError()) {
            if (error) {
                *error = e;
            }
            cache.forget(target);
            return false;
        }
        cache.remember(target, p->identifier());
        resetSemaphore();
        onQueue([&] {
            p->discoverServices({kBLEPrinterService}, [this](Result<std::vector<Service>> r) {
                {
                    // Stored before eventEnded signals, since the waiting caller goes on to read
                    // the list as soon as it wakes.
                    std::lock_guard lock(mutex_);
                    foundServices_ = r ? *r : std::vector<Service>{};
                }
                eventEnded(errorOf(r));
            });
        });
        if (!waitUntil(deadline)) {
            return false;
        }
        auto e = lastError();
        if (!e) {
            return true;
        }
        if (error) {
            *error = e;
        }
        // A retry keeps the original deadline: with a 10 s timeout and 4 s spent on finding the
        // printer, all passes together have 6 s to wait in.
        bool retry = e->is(kErrorDomain, ConnectionTimeout) &&
                     clock_->now() - start < std::chrono::seconds(timeoutSec);
        if (!retry) {
            return false;
        }
    }
}

// Finds the two characteristics in the printer's service and turns on notifications for the input
// one. Failure closes the port, so no half-prepared link is left behind.
bool BLEPort::prepareCharacteristics(TimePoint deadline, ErrorOut error) {
    std::vector<Service> services;
    {
        std::lock_guard lock(mutex_);
        services = foundServices_;
    }
    auto p = peripheral();
    for (const auto& service : services) {
        if (!sameUuid(service.uuid, kBLEPrinterService)) {
            continue;
        }
        resetSemaphore();
        onQueue([&] {
            p->discoverCharacteristics(service, {kBLEOutputCharacteristic, kBLEInputCharacteristic},
                                       [this](Result<std::vector<Characteristic>> r) {
                                           {
                                               std::lock_guard lock(mutex_);
                                               foundCharacteristics_ =
                                                   r ? *r : std::vector<Characteristic>{};
                                           }
                                           eventEnded(errorOf(r));
                                       });
        });
        bool answered = waitUntil(deadline);
        auto e = lastError();
        if (!answered || e) {
            // After a timeout there is no answer to this request to report, so error is left as
            // the caller had it.
            if (answered && error) {
                *error = e;
            }
            close();
            return false;
        }
        std::vector<Characteristic> characteristics;
        {
            std::lock_guard lock(mutex_);
            characteristics = foundCharacteristics_;
        }
        for (const auto& c : characteristics) {
            if (sameUuid(c.uuid, kBLEInputCharacteristic)) {
                p_inputCharacteristic = c;
                // enableNotifications has already closed the port when it returns false.
                if (!enableNotifications(c, deadline, error)) {
                    return false;
                }
            } else if (sameUuid(c.uuid, kBLEOutputCharacteristic)) {
                p_outputCharacteristic = c;
            }
        }
    }
    // Both directions are required; a service that lacks one of them, or no matching service at
    // all, ends here with the port closed.
    if (p_inputCharacteristic && p_outputCharacteristic) {
        return true;
    }
    close();
    return false;
}

bool BLEPort::enableNotifications(const Characteristic& c, TimePoint deadline, ErrorOut error) {
    auto p = peripheral();
    resetSemaphore();
    onQueue(
        [&] { p->setNotifyValue(true, c, [this](Result<void> r) { eventEnded(errorOf(r)); }); });
    if (waitUntil(deadline)) {
        return true;
    }
    if (error) {
        *error = lastError();
    }
    close();
    return false;
}

// Writes one chunk at a time and waits for its acknowledgement before the next: 250 bytes go out
// as 100, 100 and 50. The timeout applies to each chunk, so a long job may take many times
// p_timeoutSec. A result of -1 does not mean nothing was sent, as earlier chunks may have reached
// the printer. Empty data on a connected port gives 0.
int64_t BLEPort::sendData(const Bytes& data, ErrorOut error) {
    constexpr size_t kChunk = 100;
    if (!connected()) {
        return -1;
    }
    setLastError(std::nullopt);
    auto p = peripheral();
    for (size_t offset = 0; offset < data.size();) {
        size_t n = std::min(kChunk, data.size() - offset);
        Bytes chunk(data.begin() + long(offset), data.begin() + long(offset + n));
        resetSemaphore();
        onQueue([&] {
            p->writeValue(*p_outputCharacteristic, chunk, WriteType::WithResponse,
                          [this](Result<void> r) { eventEnded(errorOf(r)); });
        });
        bool acknowledged = waitUntil(clock_->now() + std::chrono::seconds(p_timeoutSec));
        auto e = lastError();
        // A refused write fails the job as a lost one does: no failure passes as success.
        if (!acknowledged || e) {
            if (error && e) {
                *error = e;
            }
            return -1;
        }
        offset += n;
        // A disconnect without an error wakes the wait just as an acknowledgement does, so the
        // link is checked before the chunk counts as delivered.
        if (!connected()) {
            return -1;
        }
    }
    setLastError(std::nullopt);
    return int64_t(data.size());
}

// Runs when the input characteristic notifies. Values are appended in order of arrival, since one
// reply may be spread over several of them.
void BLEPort::takeValue(const Bytes& value) {
    std::lock_guard lock(mutex_);
    p_receiveBuffer.insert(p_receiveBuffer.end(), value.begin(), value.end());
    lastError_.reset();
}

void BLEPort::emptyReceiveBuffer() {
    std::lock_guard lock(mutex_);
    p_receiveBuffer.clear();
}

Bytes BLEPort::receiveDataWithError(ErrorOut error) {
    std::lock_guard lock(mutex_);
    Bytes taken;
    // Taking and emptying happen under one lock, so bytes that arrive meanwhile are neither lost
    // nor returned twice. The call does not wait; with nothing received it returns an empty
    // buffer.
    taken.swap(p_receiveBuffer);
    if (error) {
        *error = lastError_;
    }
    return taken;
}

void BLEPort::close() {
    if (p_isConnecting) {
        resetSemaphore();
        // Read before the cancellation, because a disconnect event is waited for only if there was
        // a link to end.
        bool wasConnected = connected();
        auto p = peripheral();
        onQueue([&] { p_centralManager->cancelConnection(p); });
        if (wasConnected) {
            waitUntil(clock_->now() + std::chrono::seconds(p_timeoutSec));
        }
        TimePoint waited = clock_->now();
        // The event's signal alone does not settle it: the peripheral's own state is polled until
        // it no longer says connected, within a limit of its own.
        while (connected() && wholeSecondsSince(waited) <= int64_t(p_timeoutSec)) {
            pause(100);
        }
        p_isConnecting = false;
    }
    onQueue([&] {
        std::lock_guard lock(mutex_);
        p_peripheral.reset();
    });
    // sendData dereferences the output characteristic, so these go together with the peripheral
    // and must be found again by the next open.
    p_inputCharacteristic.reset();
    p_outputCharacteristic.reset();
    pause(100);
}

// Asks the peripheral for its state on the queue at each call instead of keeping a flag, so the
// answer may be out of date as soon as it is returned.
bool BLEPort::connected() {
    auto p = peripheral();
    if (!p) {
        return false;
    }
    bool linked = false;
    onQueue([&] { linked = p->state() == Peripheral::State::Connected; });
    return linked;
}

std::optional<std::string> BLEPort::firmwareInformation() const {
    std::lock_guard lock(mutex_);
    return firmwareInformation_;
}

void BLEPort::setFirmwareInformation(std::optional<std::string> text) {
    std::lock_guard lock(mutex_);
    firmwareInformation_ = std::move(text);
}

uint64_t BLEPort::endCheckedBlockTimeoutMillis() const {
    std::lock_guard lock(mutex_);
    return endCheckedBlockTimeoutMillis_;
}

void BLEPort::setEndCheckedBlockTimeoutMillis(uint64_t millis) {
    std::lock_guard lock(mutex_);
    endCheckedBlockTimeoutMillis_ = millis;
}

std::optional<platform::Error> BLEPort::lastError() const {
    std::lock_guard lock(mutex_);
    return lastError_;
}

void BLEPort::setLastError(std::optional<platform::Error> error) {
    std::lock_guard lock(mutex_);
    lastError_ = std::move(error);
}

} // namespace printerport
