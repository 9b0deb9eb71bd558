/*
 * Opens and closes the printer port, starts and stops the watch tasks, and passes events to the
 * delegate. connect, disconnect and the two accessory handlers go through one non-blocking guard
 * and then share connectInternal and disconnectInternal, so the port and the task list are changed
 * by one caller at a time. The port is opened and released on the main thread, while the watching
 * runs on separate threads that end on the stop semaphore. Running tasks hold a shared pointer to
 * the manager, so an owner has to call disconnect before letting it go.
 */
#include "printer-extension/manager/PortavoExtManager.h"

#include "platform/dispatch/MainQueue.h"
#include "printer-extension/manager/PlatformAccessoryEvents.h"
#include "printer-extension/manager/StatusWord.h"
#include "printer-port/AccessoryPrinters.h"

#include <algorithm>
#include <cctype>

using printerport::SMPort;

namespace {

const platform::Bytes readerNotifyRequest{0x1B, 0x1D, 0x42, 0x33};

// A text shorter than the prefix compares unequal instead of throwing: "BT" does not start with
// "BT:".
bool startsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

std::string upperCased(std::string text) {
    // The unsigned char parameter matters because toupper is undefined for negative char values.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::toupper(c)); });
    return text;
}

// Blocks until the task has run, so a caller can check port() straight afterwards.
void onMainThread(const platform::Task& task) {
    platform::mainQueue().sync(task);
}

} // namespace

std::shared_ptr<PortavoExtManager>
PortavoExtManager::initWithType(int64_t type, const std::string& portName,
                                const std::string& portSettings, uint64_t ioTimeoutMillis,
                                std::shared_ptr<platform::Clock> clock,
                                std::shared_ptr<AccessoryEventSource> accessories) {
    // The constructor is private, so make_shared cannot reach it. The manager has to live in a
    // shared_ptr because the tasks and handlers take pointers from shared_from_this and
    // weak_from_this.
    return std::shared_ptr<PortavoExtManager>(new PortavoExtManager(
        type, portName, portSettings, ioTimeoutMillis, std::move(clock), std::move(accessories)));
}

// The semaphore is built from the member clock_, not the moved-from parameter, which works because
// the class declares clock_ before it.
PortavoExtManager::PortavoExtManager(int64_t type, std::string portName, std::string portSettings,
                                     uint64_t ioTimeoutMillis,
                                     std::shared_ptr<platform::Clock> clock,
                                     std::shared_ptr<AccessoryEventSource> accessories)
    : type_(type), portName_(std::move(portName)), portSettings_(std::move(portSettings)),
      ioTimeoutMillis_(ioTimeoutMillis), clock_(std::move(clock)), terminateTaskSemaphore_(clock_),
      accessories_(std::move(accessories)) {}

std::shared_ptr<AccessoryEventSource> PortavoExtManager::platformAccessories() {
    static auto events = std::make_shared<PlatformAccessoryEvents>();
    return events;
}

PortavoExtManager::~PortavoExtManager() {
    // Watch tasks keep the manager alive, so none are running here. What can remain is the
    // accessory listening, or an open port of a type that has no tasks.
    disconnect();
}

std::shared_ptr<SMPort> PortavoExtManager::port() const {
    std::lock_guard guard(portMutex_);
    // The caller gets its own reference, so the object outlives a release that happens meanwhile.
    return port_;
}

std::shared_ptr<PortavoExtManagerDelegate> PortavoExtManager::delegate() const {
    std::lock_guard guard(delegateMutex_);
    return delegate_.lock();
}

void PortavoExtManager::setDelegate(const std::shared_ptr<PortavoExtManagerDelegate>& delegate) {
    std::lock_guard guard(delegateMutex_);
    // Held weakly, so the owner must keep the delegate alive itself.
    delegate_ = delegate;
}

// Does not wait: a second caller is turned away at once, even on the same thread. Each successful
// call needs one leaveGuard on every way out.
bool PortavoExtManager::enterGuard() {
    std::lock_guard guard(methodUsedLock_);
    if (methodUsed_) {
        return false;
    }
    methodUsed_ = true;
    return true;
}

void PortavoExtManager::leaveGuard() {
    std::lock_guard guard(methodUsedLock_);
    methodUsed_ = false;
}

bool PortavoExtManager::connect() {
    if (!enterGuard()) {
        return false;
    }
    // Skipped on a retry after a failed attempt, where the listening already runs. Listening
    // starts before the port is tried, so it is in place even when opening fails.
    if (!active_) {
        resetStatuses();
        if (isAccessoryPort()) {
            startListeningToAccessories();
        }
    }
    // A failed attempt still counts as active, so an accessory port opens by itself when its
    // accessory comes; a later connect tries again rather than answering YES with no port.
    bool result = connectInternal();
    active_ = true;
    leaveGuard();
    return result;
}

bool PortavoExtManager::disconnect() {
    if (!enterGuard()) {
        return false;
    }
    bool result = true;
    if (active_) {
        result = disconnectInternal();
        if (isAccessoryPort()) {
            stopListeningToAccessories();
        }
        // The tasks have been joined by now, so no pass can write over the zeros. No watch value
        // is 0, which makes the first pass after the next connect report every state as new.
        resetStatuses();
        active_ = false;
    }
    leaveGuard();
    return result;
}

void PortavoExtManager::resetStatuses() {
    printerStatus_ = 0;
    printerPaperStatus_ = 0;
    printerCoverStatus_ = 0;
    cashDrawerStatus_ = 0;
    barcodeReaderStatus_ = 0;
}

// Must be called with the guard held. An open port counts as success and gets no second set of
// tasks.
bool PortavoExtManager::connectInternal() {
    if (port()) {
        return true;
    }
    onMainThread([this] { openPortOnMainThread(); });
    if (!port()) {
        return false;
    }
    // The stop signal the last tasks handed on must not end the new ones.
    terminateTaskSemaphore_.reset();
    auto self = shared_from_this();
    // Type 0 watches the printer, type 2 the reader and type 1 both; another value opens the port
    // and starts no task.
    if (type_ == 0 || type_ == 1) {
        dispatchGroup_.emplace_back([self] {
            // Lives on the task's own stack for as long as the task runs, and each pass gets it by
            // reference.
            platform::TimePoint lastStatusWord = self->clock_->now();
            self->runTask(platform::seconds(1),
                          [&] { return self->watchPrinterPass(lastStatusWord); });
        });
    }
    if (type_ == 1 || type_ == 2) {
        dispatchGroup_.emplace_back([self] {
            self->runTask(platform::milliseconds(200),
                          [&] { return self->watchBarcodeReaderPass(); });
        });
    }
    return true;
}

// Reports failure by leaving port_ null, whether getPort returned nothing or a later step threw.
void PortavoExtManager::openPortOnMainThread() {
    std::shared_ptr<SMPort> opened;
    try {
        opened = SMPort::getPort(portName_, portSettings_, uint32_t(ioTimeoutMillis_));
        if (!opened) {
            return;
        }
        if (startsWith(upperCased(portName_), "BT:")) {
            platform::sleepOn(clock_, platform::milliseconds(200));
        }
        // The values read are dropped; the call is here to make the open fail if the printer's
        // status cannot be read.
        printerport::OnyxPrinterStatus_2 status;
        opened->getParsedStatus(&status);
        if (type_ == 1 || type_ == 2) {
            opened->writePort(readerNotifyRequest, 0, uint32_t(readerNotifyRequest.size()));
        }
    } catch (...) {
        if (opened) {
            SMPort::releasePort(opened);
        }
        return;
    }
    // Published last, so port() stays null until the printer has answered, and the mutex is not
    // held during slow port calls.
    std::lock_guard guard(portMutex_);
    port_ = std::move(opened);
}

bool PortavoExtManager::disconnectInternal() {
    if (!port()) {
        return true;
    }
    // One signal is enough for both tasks, since each hands it on as it ends. The joins must
    // finish before the release, or a pass could still be using the port while it closes.
    terminateTaskSemaphore_.signal();
    for (auto& task : dispatchGroup_) {
        task.join();
    }
    // connectInternal appends to this list, and a thread left in it would be joined a second time.
    dispatchGroup_.clear();
    onMainThread([this] { releasePortOnMainThread(); });
    return true;
}

void PortavoExtManager::releasePortOnMainThread() {
    std::shared_ptr<SMPort> released;
    {
        std::lock_guard guard(portMutex_);
        // Moving out leaves port_ null, so port() reports no port before the slower close begins
        // outside the lock.
        released = std::move(port_);
    }
    try {
        SMPort::releasePort(released);
    } catch (...) {
        // Nothing is lost when a port that is going away fails to close cleanly.
    }
}

bool PortavoExtManager::isAccessoryPort() const {
    return startsWith(portName_, "BT:") || startsWith(portName_, "USB:");
}

void PortavoExtManager::startListeningToAccessories() {
    // An existing token means the handlers are registered, and a second registration would deliver
    // each event twice.
    if (!accessories_ || accessoryToken_) {
        return;
    }
    // The handlers hold the manager weakly, so listening does not keep it alive and a late event
    // finds nothing to call.
    std::weak_ptr<PortavoExtManager> weak = weak_from_this();
    accessoryToken_ = accessories_->startListening(
        [weak](const AccessoryEvent& accessory) {
            if (auto self = weak.lock()) {
                self->didAccessoryConnect(accessory);
            }
        },
        [weak](const AccessoryEvent& accessory) {
            if (auto self = weak.lock()) {
                self->didAccessoryDisconnect(accessory);
            }
        });
}

void PortavoExtManager::stopListeningToAccessories() {
    if (accessories_ && accessoryToken_) {
        accessories_->stopListening(*accessoryToken_);
    }
    accessoryToken_.reset();
}

// The name after the prefix must match exactly and the accessory must speak the printer protocol:
// "BT:Till Printer" wants an accessory named "Till Printer".
bool PortavoExtManager::matchesAccessory(const AccessoryEvent& accessory) const {
    std::string wanted;
    if (startsWith(portName_, "BT:")) {
        wanted = portName_.substr(3);
    } else if (startsWith(portName_, "USB:")) {
        wanted = portName_.substr(4);
    } else {
        return false;
    }
    const auto& protocols = accessory.protocolStrings;
    return accessory.name == wanted &&
           std::find(protocols.begin(), protocols.end(), printerport::printerAccessoryProtocol) !=
               protocols.end();
}

void PortavoExtManager::didAccessoryConnect(const AccessoryEvent& accessory) {
    // The match is tested first, so a foreign accessory never takes the guard. An event that
    // arrives while the guard is taken is dropped, not queued.
    if (!matchesAccessory(accessory) || !enterGuard()) {
        return;
    }
    if (connectInternal()) {
        deliver(&PortavoExtManagerDelegate::didAccessoryConnectSuccess,
                &PortavoExtManagerDelegate::didAccessoryConnectSuccess);
    } else {
        deliver(&PortavoExtManagerDelegate::didAccessoryConnectFailure,
                &PortavoExtManagerDelegate::didAccessoryConnectFailure);
    }
    leaveGuard();
}

void PortavoExtManager::didAccessoryDisconnect(const AccessoryEvent& accessory) {
    if (!matchesAccessory(accessory) || !enterGuard()) {
        return;
    }
    // active_ stays true and the listening goes on, so the port is opened again when the accessory
    // returns.
    disconnectInternal();
    deliver(&PortavoExtManagerDelegate::didAccessoryDisconnect,
            &PortavoExtManagerDelegate::didAccessoryDisconnect);
    leaveGuard();
}

void PortavoExtManager::post(std::function<void(PortavoExtManagerDelegate&)> call) {
    // The delegate is looked up again when the call runs: one that went away meanwhile hears
    // nothing.
    std::weak_ptr<PortavoExtManager> weak = weak_from_this();
    // Queued with async, not sync: the main thread may be joining the watch tasks, and a task
    // waiting for that thread would never end.
    platform::mainQueue().async([weak, call = std::move(call)] {
        auto self = weak.lock();
        auto delegate = self ? self->delegate() : nullptr;
        if (delegate) {
            call(*delegate);
        }
    });
}

void PortavoExtManager::deliver(
    void (PortavoExtManagerDelegate::*plain)(),
    void (PortavoExtManagerDelegate::*withManager)(PortavoExtManager&)) {
    post([plain](PortavoExtManagerDelegate& d) { (d.*plain)(); });
    // The raw this is used only after post has locked the weak pointer, which keeps the manager
    // alive during the call.
    post([this, withManager](PortavoExtManagerDelegate& d) { (d.*withManager)(*this); });
}

void PortavoExtManager::deliverStatusWord(const std::string& word) {
    post([word](PortavoExtManagerDelegate& d) { d.didStatusUpdate(word); });
    post([this, word](PortavoExtManagerDelegate& d) { d.didStatusUpdate(*this, word); });
}

void PortavoExtManager::deliverBarcodeData(const platform::Bytes& data) {
    post([data](PortavoExtManagerDelegate& d) { d.didBarcodeDataReceive(data); });
    post([this, data](PortavoExtManagerDelegate& d) { d.didBarcodeDataReceive(*this, data); });
}
