/*
 * Takes a reader from a connection request to a usable link: connect, find the service, find its
 * characteristics, wake the reader if it supports that, then report. Each step is started by the
 * answer to the previous one, and the outcomes of discovery and waking meet in
 * finalizeConnectionToReader(), which decides whether the link is valid. The connect timer runs
 * across the steps until the connect block is handled, and the wake timer covers the wait for the
 * reader. resetAfterReaderDisconnect() clears what discovery and the reader's state reports have
 * stored, so that nothing carries over to the next link.
 */
#include "payment/ReaderManager/PinPlusReader/KLVReaderError.h"
#include "payment/ReaderManager/PinPlusReader/transports/bluetooth/KLVBluetoothManager.h"
#include "payment/ReaderManager/PinPlusReader/transports/bluetooth/KLVBluetoothServices.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"

namespace payment {

using platform::Bytes;
using platform::Error;
using platform::Result;
using namespace platform::bluetooth;

void KLVBluetoothManager::connectToReader(Reader reader, ConnectCallback updateBlock) {
    onQueue([reader = std::move(reader), updateBlock = std::move(updateBlock)](
                KLVBluetoothManager& self) { self.connect(reader, false, updateBlock); });
}

bool KLVBluetoothManager::connectToRetrievedReader(Reader reader) {
    bool started = false;
    // Waits for the queue because the caller needs the answer, unlike connectToReader(), which
    // reports through its callback.
    queue_.sync([&] { started = connectRetrieved(reader); });
    return started;
}

void KLVBluetoothManager::disconnectFromReader() {
    onQueue([](KLVBluetoothManager& self) { self.disconnect(); });
}

KLVBluetoothManager::Reader KLVBluetoothManager::currentBluetoothReader() const {
    Reader reader;
    queue_.sync([&] { reader = currentBluetoothReader_; });
    return reader;
}

bool KLVBluetoothManager::hasValidReaderConnection() const {
    bool valid = false;
    queue_.sync([&] { valid = validConnection(); });
    return valid;
}

void KLVBluetoothManager::connect(const Reader& reader, bool hasBeenRetrieved,
                                  ConnectCallback updateBlock) {
    auto peripheral = reader ? reader->peripheral() : nullptr;
    // A reader without a peripheral, or one already connecting or connected, is refused before any
    // state changes, so a link in progress is not disturbed.
    if (!peripheral || peripheral->state() != Peripheral::State::Disconnected) {
        if (peripheral) {
            platform::log("KLVBluetoothManager: ERROR: peripheral is connected!");
        }
        if (updateBlock) {
            platform::mainQueue().async([updateBlock] {
                updateBlock(nullptr, readerError(KLVReaderErrorConnectionFailed));
            });
        }
        return;
    }
    // Connections and pending attempts of the other known readers are cancelled, including the
    // automatic reconnects that centralDidDisconnect() leaves open.
    for (auto& [identifier, other] : uniqueReaders_) {
        auto otherPeripheral = other->peripheral();
        if (other != reader && otherPeripheral) {
            centralManager().cancelConnection(otherPeripheral);
        }
    }
    connectedToReaderBlock_ = std::move(updateBlock);
    currentBluetoothReader_ = reader;
    // The timer is started before the attempt and is stopped by runDidConnectBlock(), so its time
    // has to cover discovery as well as the radio link.
    schedule(connectToReaderTimer_, connectionTimeIntervalForReader(reader, hasBeenRetrieved),
             false);
    centralManager().connect(peripheral);
}

double KLVBluetoothManager::connectionTimeIntervalForReader(const Reader& reader,
                                                            bool hasBeenRetrieved) const {
    auto service = reader->mainServiceIdentifier();
    // Air, Air Lite and LESC readers get 35 seconds when chosen from a scan and 10 when they are
    // saved ones; the rest get 5 either way. The service identifier may be unknown, and then the
    // reader type alone decides.
    bool slow = reader->readerType() == KLVBluetoothReaderTypeAir ||
                reader->readerType() == KLVBluetoothReaderTypeAirLite ||
                (service && isPinCSRLESCUUID(*service));
    if (!slow) {
        return 5;
    }
    return hasBeenRetrieved ? 10 : 35;
}

bool KLVBluetoothManager::connectRetrieved(const Reader& reader) {
    if (!reader || reader->peripheralIdentifier().empty()) {
        return false;
    }
    // A link that exists or is being set up counts as success, whichever reader it belongs to.
    if (currentBluetoothReader_ &&
        currentBluetoothReader_->peripheralState() != Peripheral::State::Disconnected) {
        return true;
    }
    if (centralManager().state() != PowerState::PoweredOn) {
        // The request is remembered and carried out by centralDidUpdateState() once the radio is
        // on. The caller still gets false, as nothing has been started yet.
        pendingRetrievalUUID_ = reader->peripheralIdentifier();
        return false;
    }
    auto peripheral = retrieve(reader->peripheralIdentifier());
    if (!peripheral || peripheral->state() != Peripheral::State::Disconnected) {
        return false;
    }
    // The shared reader object for this peripheral is connected, which need not be the object the
    // caller passed in. There is no callback, so the result shows in the notifications.
    connect(uniqueReaderForPeripheral(peripheral), true, nullptr);
    return true;
}

std::shared_ptr<Peripheral> KLVBluetoothManager::retrieve(const std::string& identifier) {
    auto known = centralManager().retrievePeripherals({identifier});
    if (!known.empty()) {
        return known.back();
    }
    // The identifier lookup found nothing, so the peripherals already connected with one of the
    // reader services are searched for it.
    for (auto& p : centralManager().retrieveConnectedPeripherals(serviceUUIDs())) {
        if (p->identifier() == identifier) {
            return p;
        }
    }
    return nullptr;
}

void KLVBluetoothManager::disconnect() {
    resetAfterReaderDisconnect();
    auto reader = std::move(currentBluetoothReader_);
    currentBluetoothReader_ = nullptr;
    auto peripheral = reader ? reader->peripheral() : nullptr;
    // The member is tested directly because centralManager() would create a central just to
    // disconnect.
    if (peripheral && central_) {
        central_->cancelConnection(peripheral);
    }
}

void KLVBluetoothManager::resetAfterReaderDisconnect() {
    didReceiveStatusUpdate_ = false;
    didCheckBondingState_ = false;
    stateValue_.clear();
    for (auto* c : {&readerCharacteristicCommandWrite_, &pinplusCharacteristicStateRead_,
                    &pinplusCharacteristicWakeWrite_, &airCharacteristicCommandRead_,
                    &airCharacteristicStateRead_, &airCharacteristicConnect_}) {
        c->reset();
    }
    readerService_.reset();
    resetPacketLayer();
    // The timers come last, so whatever their firing leads to finds the characteristics, service
    // and state already cleared.
    fireTimer(connectToReaderTimer_, false);
    fireTimer(wakeReaderTimer_, true);
}

void KLVBluetoothManager::resetPacketLayer() {
    // Drops a half-received message and a pending escape, which would otherwise become the start
    // of the first message on the next link.
    decoder_.reset();
}

void KLVBluetoothManager::centralDidConnect(Central&, const std::shared_ptr<Peripheral>& p) {
    // The handler is set before discovery turns on notifications, so that no value arrives without
    // a receiver. It holds the manager weakly, because the manager's readers hold the peripheral
    // and a strong reference could close a cycle.
    p->setValueHandler([weak = weak_from_this()](const Characteristic& c, const Bytes& value) {
        if (auto self = weak.lock()) {
            self->didUpdateValue(c, value);
        }
    });
    p->discoverServices(serviceUUIDs(),
                        [weak = weak_from_this(), p](Result<std::vector<Service>> r) {
                            if (auto self = weak.lock()) {
                                self->servicesDiscovered(p, r);
                            }
                        });
}

void KLVBluetoothManager::centralDidFailToConnect(Central&, const std::shared_ptr<Peripheral>&,
                                                  const Error& error) {
    runDidConnectBlock(nullptr, error);
}

void KLVBluetoothManager::centralDidDisconnect(Central& central,
                                               const std::shared_ptr<Peripheral>& p,
                                               const std::optional<Error>& error) {
    resetAfterReaderDisconnect();
    platform::Notification note{KLVReaderBluetoothNotificationDidDisconnect, this, {}};
    auto reader = uniqueReaderForPeripheral(p);
    if (error) {
        // An error means the link was lost and not closed on request, so the reader keeps its
        // peripheral and can be connected again.
        note.userInfo[KLVReaderBluetoothNotificationKeyError] = *error;
        // A reader that cannot be woken comes back by itself once it is in range.
        if (reader->readerWake() == KLVBluetoothReaderWakeUnsupported) {
            // No connect timer is scheduled for this attempt, unlike one made through connect().
            central.connect(p);
        }
    } else {
        // After a clean disconnect, connect() refuses this reader until a scan or a retrieval
        // gives it a peripheral again.
        reader->setPeripheral(nullptr);
    }
    platform::mainQueue().async(
        [note] { platform::NotificationCenter::defaultCenter().post(note); });
}

void KLVBluetoothManager::servicesDiscovered(const std::shared_ptr<Peripheral>& p,
                                             const Result<std::vector<Service>>& r) {
    if (!r) {
        didConnectToReader(nullptr, r.error());
        return;
    }
    for (const auto& service : *r) {
        if (uuidInList(service.uuid, serviceUUIDs())) {
            // The first known service in the peripheral's list wins, and the isAirReader() and
            // isPinCSRReader() checks below go by it.
            readerService_ = service;
            break;
        }
    }
    if (!readerService_) {
        return;
    }
    if (isPinCSRReader()) {
        readerDataUUID_ = klvble::kPinPlusCSRData;
        discoverReaderCharacteristics(
            p, {readerDataUUID_, klvble::kPinPlusWake, klvble::kPinPlusState});
    } else if (isAirReader()) {
        discoverReaderCharacteristics(p, {klvble::kAirConnect, klvble::kAirPowerState});
    } else {
        readerDataUUID_ = klvble::kPinPlusData;
        discoverReaderCharacteristics(p, {readerDataUUID_});
    }
}

void KLVBluetoothManager::discoverReaderCharacteristics(const std::shared_ptr<Peripheral>& p,
                                                        const std::vector<std::string>& filter) {
    // The answer arrives later, when the member may already be reset or belong to another link.
    // The callback therefore carries its own copy, which characteristicsDiscovered() compares by
    // handle.
    auto service = *readerService_;
    p->discoverCharacteristics(
        service, filter,
        [weak = weak_from_this(), p, service](Result<std::vector<Characteristic>> r) {
            if (auto self = weak.lock()) {
                self->characteristicsDiscovered(p, service, r);
            }
        });
}

void KLVBluetoothManager::characteristicsDiscovered(const std::shared_ptr<Peripheral>& p,
                                                    const Service& service,
                                                    const Result<std::vector<Characteristic>>& r) {
    if (!r || !readerService_ || readerService_->handle != service.handle) {
        // An answer for an outdated service counts as a failure without an error of its own;
        // finalizeConnectionToReader() then supplies the transport failure, since there is no
        // valid connection.
        didConnectToReader(nullptr, r ? std::nullopt : std::optional<Error>(r.error()));
        return;
    }
    if (isAirReader()) {
        airCharacteristicsDiscovered(p, *r);
    } else {
        pinPlusCharacteristicsDiscovered(p, *r);
    }
}

void KLVBluetoothManager::pinPlusCharacteristicsDiscovered(const std::shared_ptr<Peripheral>& p,
                                                           const std::vector<Characteristic>& all) {
    for (const auto& c : all) {
        if (sameUuid(c.uuid, readerDataUUID_)) {
            readerCharacteristicCommandWrite_ = c;
            // The Lite reader's data notifications are turned on once it says it is awake.
            if (!isPinCSRLESCReader()) {
                p->setNotifyValue(true, c);
            }
        } else if (sameUuid(c.uuid, klvble::kPinPlusWake)) {
            pinplusCharacteristicWakeWrite_ = c;
        } else if (sameUuid(c.uuid, klvble::kPinPlusState)) {
            p->setNotifyValue(true, c);
            pinplusCharacteristicStateRead_ = c;
        }
    }
    // The data characteristic alone is required here. If a reader that supports waking lacks the
    // wake or state characteristic, didConnectToReader() takes the branch that just waits 1.5
    // seconds.
    if (readerCharacteristicCommandWrite_) {
        didConnectToReader(uniqueReaderForPeripheral(p), std::nullopt);
    }
}

// Decides whether the link can be reported at once or must wait for the reader to wake. A failure,
// a reader without wake support and an Air reader that has already said it is powered on are
// finalized immediately; the others leave a wake timer running.
void KLVBluetoothManager::didConnectToReader(const Reader& reader,
                                             const std::optional<Error>& error) {
    currentBluetoothReader_ = reader;
    if (!reader || error) {
        // The reset comes first, so the validity check in finalizeConnectionToReader() cannot see
        // characteristics from the failed attempt.
        resetAfterReaderDisconnect();
        finalizeConnectionToReader(reader, error);
        return;
    }
    if (reader->readerWake() != KLVBluetoothReaderWakeSupported) {
        finalizeConnectionToReader(reader, std::nullopt);
        return;
    }
    auto p = reader->peripheral();
    if (isAirReader() && didReceiveStatusUpdate_ && isStateCharacteristicPoweredOn(stateValue_)) {
        finalizeConnectionToReader(reader, std::nullopt);
    } else if (p && pinplusCharacteristicWakeWrite_ && pinplusCharacteristicStateRead_) {
        // The password is written before the state is read, so the reader is asked for its state
        // after the wake request. The result is not used here; the wake timer allows 3.5 seconds
        // for the reader to report.
        p->writeValue(*pinplusCharacteristicWakeWrite_,
                      readerPasswordForReaderShortName(p->name().value_or("")),
                      WriteType::WithResponse);
        p->readValue(*pinplusCharacteristicStateRead_, [](Result<Bytes>) {});
        schedule(wakeReaderTimer_, 3.5, true);
    } else {
        schedule(wakeReaderTimer_, 1.5, true);
    }
}

void KLVBluetoothManager::finalizeConnectionToReader(const Reader& reader,
                                                     std::optional<Error> error) {
    // This has to precede validConnection(), which answers false for as long as a wake timer is
    // pending.
    invalidate(wakeReaderTimer_);
    bool valid = validConnection();
    // A link can come up without an error and still be unusable. A reader that supports waking but
    // has sent no state is not awake, for example, and is reported as a transport failure.
    if (!error && !valid) {
        error = readerError(KLVReaderErrorTransportFailure);
    }
    runDidConnectBlock(reader, error);
    tellWake(valid);
    if (!error) {
        // The sender only identifies the manager; the raw pointer does not keep it alive.
        platform::mainQueue().async([sender = static_cast<const void*>(this)] {
            platform::NotificationCenter::defaultCenter().post(
                KLVReaderBluetoothNotificationDidConnect, sender);
        });
    } else {
        // Comes after the callback has been taken, so the reset inside disconnect() cannot lead to
        // a second call of the same block.
        disconnect();
    }
}

void KLVBluetoothManager::runDidConnectBlock(const Reader& reader,
                                             const std::optional<Error>& error) {
    invalidate(connectToReaderTimer_);
    // Moving the block out makes it run at most once for each request. The member is then set to
    // null explicitly, because a moved-from std::function may still hold something.
    if (auto block = std::move(connectedToReaderBlock_)) {
        connectedToReaderBlock_ = nullptr;
        platform::mainQueue().async([block, reader, error] { block(reader, error); });
    }
}

std::shared_ptr<Peripheral> KLVBluetoothManager::connectedPeripheral() const {
    auto p = currentBluetoothReader_ ? currentBluetoothReader_->peripheral() : nullptr;
    return p && p->state() == Peripheral::State::Connected ? p : nullptr;
}

bool KLVBluetoothManager::readerIsAwake() const {
    // A reader that does not support waking counts as awake without any state report; the others
    // need one that says powered on.
    if (currentBluetoothReader_ &&
        currentBluetoothReader_->readerWake() == KLVBluetoothReaderWakeUnsupported) {
        return true;
    }
    return didReceiveStatusUpdate_ && isStateCharacteristicPoweredOn(stateValue_);
}

bool KLVBluetoothManager::validConnection() const {
    // The link is usable once the peripheral is connected, the data characteristic is known, no
    // wake is pending and the reader is awake. Clearing any of these elsewhere makes
    // hasValidReaderConnection() answer false at once.
    return connectedPeripheral() && readerCharacteristicCommandWrite_ && !wakeReaderTimer_.id &&
           readerIsAwake();
}

} // namespace payment
