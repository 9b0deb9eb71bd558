/*
 * Takes calls from other threads and posts the link work to a serial reader queue, where sends,
 * resets and received data are handled in order. Settings are guarded by a mutex instead, so
 * reading them needs no trip through the queue. A wake request goes its own way: its callback is
 * listed, the transport is asked on the wake queue, and the transport's answer releases the oldest
 * group of callbacks to the main queue. The transport is looked up by the selected type at each
 * use rather than stored.
 */
#include "payment/ReaderManager/PinPlusReader/KLVCommandManager.h"

#include "payment/ReaderManager/PinPlusReader/KLVReaderError.h"
#include "payment/ReaderManager/PinPlusReader/KLVTransportType.h"
#include "platform/dispatch/MainQueue.h"

#include <thread>

namespace payment {

namespace {

// Shares the ownership of an object a shared pointer owns; borrows any other.
template <class T> std::shared_ptr<T> shareOrBorrow(T& object) {
    if (auto owned = object.weak_from_this().lock()) {
        return owned;
    }
    // The deleter does nothing, so dropping the last copy leaves the object to its real owner.
    return std::shared_ptr<T>(&object, [](T*) {});
}

} // namespace

std::shared_ptr<KLVCommandManager> KLVCommandManager::sharedManager() {
    // The pointer is deliberately never deleted, so the shared link is not torn down, nor its
    // queues joined, while static objects are being destroyed at exit.
    static auto* manager = new std::shared_ptr<KLVCommandManager>(create(
        KLVTransportRegistry::shared(), KLVPinPlusReaderQualityIndicatorManager::sharedManager()));
    return *manager;
}

std::shared_ptr<KLVCommandManager>
KLVCommandManager::create(KLVTransportRegistry& registry,
                          KLVPinPlusReaderQualityIndicatorManager& statistics) {
    return create(shareOrBorrow(registry), shareOrBorrow(statistics));
}

std::shared_ptr<KLVCommandManager>
KLVCommandManager::create(std::shared_ptr<KLVTransportRegistry> registry,
                          std::shared_ptr<KLVPinPlusReaderQualityIndicatorManager> statistics) {
    // A transport reporting from one of the link's own queues may hold the last reference; a
    // queue cannot join itself, so the link then ends on a thread of its own.
    return std::shared_ptr<KLVCommandManager>(
        new KLVCommandManager(std::move(registry), std::move(statistics)),
        [](KLVCommandManager* link) {
            if (link->readerQueue_.isCurrent() || link->wakeQueue_.isCurrent()) {
                std::thread([link] { delete link; }).detach();
            } else {
                delete link;
            }
        });
}

KLVCommandManager::KLVCommandManager(
    std::shared_ptr<KLVTransportRegistry> registry,
    std::shared_ptr<KLVPinPlusReaderQualityIndicatorManager> statistics)
    : registry_(std::move(registry)), statistics_(std::move(statistics)) {}

KLVCommandManager::~KLVCommandManager() {
    // After the tasks already posted, so that none of them starts a timer behind this one.
    readerQueue_.sync([this] { invalidateTimer(); });
}

void KLVCommandManager::sendCommandWithPayload(std::shared_ptr<KLVCommandPayload> payload,
                                               double timeout, Completion completion) {
    // A missing or over-long payload travels on as a null command, so that startSending() still
    // receives the completion instead of it being lost here. Bytes too short for a header take the
    // same route in sendCommandWithData().
    sendCommand(payload ? KLVCommand::commandWithPayload(std::move(payload)) : nullptr, timeout,
                std::move(completion));
}

void KLVCommandManager::sendCommandWithData(const platform::Bytes& data, double timeout,
                                            Completion completion) {
    sendCommand(KLVCommand::commandWithData(data, KLVDirectionRequest), timeout,
                std::move(completion));
}

void KLVCommandManager::sendCommand(std::shared_ptr<KLVCommand> command, double timeout,
                                    Completion completion) {
    // The task holds a plain pointer to the link, which is sound because the queue is drained
    // before the fields the task uses are destroyed. It is mutable so that the captured values can
    // be moved out rather than copied.
    readerQueue_.async([this, command = std::move(command), timeout,
                        completion = std::move(completion)]() mutable {
        startSending(std::move(command), timeout, std::move(completion));
    });
}

void KLVCommandManager::resetCommandManager() {
    readerQueue_.async([this] { reset(); });
}

void KLVCommandManager::wakeReader(const std::string& identifier, WakeCallback callback) {
    auto transport = managerForTransportType();
    if (!transport) {
        // Without a transport no answer would ever come.
        if (callback) {
            platform::mainQueue().async(
                [callback] { callback(false, readerError(KLVReaderErrorTransportFailure)); });
        }
        return;
    }
    // The delegate and the callback must be in place before the request is posted: the transport
    // may answer at once, and an answer that came first would not find this caller in the list.
    transport->setDelegate(weak_from_this());
    wakeBlocks_.add(std::move(callback));
    wakeQueue_.async([transport, identifier] { transport->wakeReader(identifier); });
}

void KLVCommandManager::setTransportType(int64_t transportType) {
    // Mapped before the comparison, so that -1 while no transport is selected counts as no change
    // and stops nothing.
    if (transportType < 0 || transportType > kKLVTransportTypeLast) {
        transportType = KLVTransportTypeNone;
    }
    std::shared_ptr<KLVPhysicalLayerManager> old;
    {
        std::lock_guard lock(settingsMutex_);
        if (transportType == transportType_) {
            return;
        }
        // Looked up while the old type is still known.
        old = registry_->transportFor(transportType_);
        transportType_ = transportType;
    }
    // Stopped after the lock is released, because a transport that calls back into the link, for
    // instance for the resource bundle, would need the same non-recursive mutex.
    if (old) {
        old->stop();
    }
}

void KLVCommandManager::switchTransport(int64_t transportType, unsigned long sendDivider) {
    // Waits for the switch, so a command sent after this returns is queued behind it. Selecting
    // the current type again stops nothing, but the reset and the send divider still apply.
    readerQueue_.sync([this, transportType, sendDivider] {
        reset();
        setTransportType(transportType);
        auto transport = managerForTransportType();
        if (transport && transport->takesCommunicationSpeed()) {
            transport->setCommunicationSpeed(sendDivider);
        }
    });
}

int64_t KLVCommandManager::transportType() const {
    std::lock_guard lock(settingsMutex_);
    return transportType_;
}

std::shared_ptr<KLVPhysicalLayerManager> KLVCommandManager::managerForTransportType() const {
    return registry_->transportFor(transportType());
}

void KLVCommandManager::setIncreasesSeqCounter(bool increases) {
    std::lock_guard lock(settingsMutex_);
    // The setter and the getter use different names for this one flag.
    shouldOverwriteSeqCounter_ = increases;
}

bool KLVCommandManager::shouldOverwriteSeqCounter() const {
    std::lock_guard lock(settingsMutex_);
    return shouldOverwriteSeqCounter_;
}

void KLVCommandManager::setStrictModeEnabled(bool enabled) {
    std::lock_guard lock(settingsMutex_);
    strictModeEnabled_ = enabled;
}

bool KLVCommandManager::strictModeEnabled() const {
    std::lock_guard lock(settingsMutex_);
    return strictModeEnabled_;
}

void KLVCommandManager::setUnsolicitedMessageCallback(UnsolicitedMessageCallback callback) {
    std::lock_guard lock(settingsMutex_);
    unsolicitedMessageCallback_ = std::move(callback);
}

void KLVCommandManager::setBundleContainingReaderResources(
    std::shared_ptr<platform::Bundle> bundle) {
    std::lock_guard lock(settingsMutex_);
    bundle_ = std::move(bundle);
}

void KLVCommandManager::didReceiveData(const platform::Bytes& data) {
    // The bytes are copied into the task, as the caller's reference need not outlive this call.
    readerQueue_.async([this, data] { processReceivedData(data); });
}

void KLVCommandManager::didReceiveError(const platform::Error& error) {
    readerQueue_.async([this, error] { processReceivedError(error); });
}

void KLVCommandManager::managerDidWakeReader(KLVPhysicalLayerManager&, bool successfully) {
    // One answer settles the whole group taken from the list. A failed wake is reported as false
    // without an error, whereas wakeReader() adds one when there is no transport.
    for (auto& callback : wakeBlocks_.takeOldestGroup()) {
        platform::mainQueue().async(
            [callback, successfully] { callback(successfully, std::nullopt); });
    }
}

std::shared_ptr<platform::Bundle>
KLVCommandManager::bundleContainingReaderResourcesForManager(KLVPhysicalLayerManager&) {
    std::lock_guard lock(settingsMutex_);
    return bundle_;
}

uint64_t KLVCommandManager::maxCommandResends() const {
    // One resend in strict mode, otherwise two; the setting is read afresh at each call.
    return strictModeEnabled() ? 1 : kMaxCommandResends;
}

double KLVCommandManager::acknowledgementTimeout() const {
    auto transport = managerForTransportType();
    double perByte = transport ? transport->timeoutPerByte() : 0;
    size_t length =
        currentExecutingCommand_ ? currentExecutingCommand_->dataWithGeneralHeader().size() : 0;
    // The wait grows with the message: 200 bytes at 0.005 seconds each give 1.0 + 1.5 = 2.5
    // seconds. Without a transport or a current command only the base of 1.5 seconds remains.
    return static_cast<double>(length) * perByte + kAckTimeoutBase;
}

void KLVCommandManager::updateEvent(
    const std::function<void(KLVQualityIndicatorFigures&)>& change) {
    // With no current event the change is not run, and nothing is kept for a later one.
    if (auto event = statistics_->currentEvent()) {
        event->update(change);
    }
}

} // namespace payment
