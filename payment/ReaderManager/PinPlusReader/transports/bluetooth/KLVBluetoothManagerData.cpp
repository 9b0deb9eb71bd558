/*
 * Moves data between a connected card reader and the delegate, and decides when a reader counts as
 * connected or awake. Incoming values arrive in didUpdateValue and go to the delegate, through the
 * decoder for readers that are not air. Outgoing frames go from sendData to send, which cuts them
 * into pendingChunks_, and writeNextChunk drains that list one queue turn at a time. Waking and
 * connecting are bounded by two timers, whose expiry or early firing ends in
 * finalizeConnectionToReader. Public calls and timer callbacks hop through onQueue before they
 * touch this shared state.
 */
#include "payment/ReaderManager/PinPlusReader/KLVReaderError.h"
#include "payment/ReaderManager/PinPlusReader/transports/bluetooth/KLVBluetoothManager.h"
#include "payment/ReaderManager/PinPlusReader/transports/bluetooth/KLVBluetoothServices.h"
#include "platform/dispatch/MainQueue.h"

namespace payment {

using platform::Bytes;
using platform::Error;
using platform::Result;
using namespace platform::bluetooth;

void KLVBluetoothManager::airCharacteristicsDiscovered(const std::shared_ptr<Peripheral>& p,
                                                       const std::vector<Characteristic>& all) {
    schedule(wakeReaderTimer_, 5, true);
    for (const auto& c : all) {
        if (sameUuid(c.uuid, klvble::kAirConnect)) {
            airCharacteristicConnect_ = c;
            p->writeValue(c, readerPasswordForReaderShortName(p->name().value_or("")),
                          WriteType::WithResponse);
        } else if (sameUuid(c.uuid, klvble::kAirDataRead)) {
            airCharacteristicCommandRead_ = c;
            p->setNotifyValue(true, c);
            // Only a failure is handled here. The weak pointer keeps a read that is still pending
            // from holding the manager alive.
            p->readValue(c, [weak = weak_from_this(), c](Result<Bytes> r) {
                auto self = weak.lock();
                if (self && !r) {
                    self->didFailToRead(c, r.error());
                }
            });
        } else if (sameUuid(c.uuid, klvble::kAirDataWrite)) {
            readerCharacteristicCommandWrite_ = c;
        } else if (sameUuid(c.uuid, klvble::kAirPowerState)) {
            airCharacteristicStateRead_ = c;
            p->setNotifyValue(true, c);
        }
    }
    // The members keep what earlier calls found, so the set may fill up over several calls. Before
    // a status update, the connect and state characteristics are enough; after one, the command
    // read and write characteristics must be there too.
    bool setUp = airCharacteristicStateRead_ && airCharacteristicConnect_ &&
                 (!didReceiveStatusUpdate_ ||
                  (airCharacteristicCommandRead_ && readerCharacteristicCommandWrite_));
    if (setUp && didCheckBondingState_) {
        didConnectToReader(uniqueReaderForPeripheral(p), std::nullopt);
    }
}

void KLVBluetoothManager::didUpdateValue(const Characteristic& c, const Bytes& value) {
    if (!isAirReader() && sameUuid(c.uuid, readerDataUUID_)) {
        decoder_.processInputData(value, [this](const Bytes& message) {
            if (auto link = delegate()) {
                link->didReceiveData(message);
            }
        });
    } else if (isAirReader() && sameUuid(c.uuid, klvble::kAirDataRead)) {
        // The first value on this characteristic serves as the bonding check: it completes the
        // connection and is not passed on. Later values go to the delegate as they came, without
        // the decoder.
        if (!didCheckBondingState_) {
            didConnectToReader(currentBluetoothReader_, std::nullopt);
            didCheckBondingState_ = true;
        } else if (auto link = delegate()) {
            link->didReceiveData(value);
        }
    } else if (!isAirReader() && sameUuid(c.uuid, klvble::kPinPlusState)) {
        didReceiveStatusUpdate_ = true;
        stateValue_ = value;
        if (readerIsAwake()) {
            auto p = connectedPeripheral();
            if (p && readerCharacteristicCommandWrite_) {
                p->setNotifyValue(true, *readerCharacteristicCommandWrite_);
            }
            // Ends a pending wake now instead of at its timeout; with no wake timer running this
            // does nothing.
            fireTimer(wakeReaderTimer_, true);
        }
    } else if (isAirReader() && sameUuid(c.uuid, klvble::kAirPowerState)) {
        airPowerStateUpdated(value);
    }
}

void KLVBluetoothManager::airPowerStateUpdated(const Bytes& value) {
    didReceiveStatusUpdate_ = true;
    stateValue_ = value;
    // Once the write characteristic is known, further power-on reports need no new discovery.
    if (!isStateCharacteristicPoweredOn(value) || readerCharacteristicCommandWrite_) {
        return;
    }
    // The service is copied so that its handle can be compared a second later. If the link was
    // dropped or now uses another service by then, the discovery is skipped.
    auto service = *readerService_;
    auto discover = [weak = weak_from_this(), service] {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        self->onQueue([service](KLVBluetoothManager& manager) {
            auto p = manager.connectedPeripheral();
            if (p && manager.readerService_ && manager.readerService_->handle == service.handle) {
                // Restarts the wake timeout, so the discovery gets a full five seconds of its own.
                manager.schedule(manager.wakeReaderTimer_, 5, true);
                manager.discoverReaderCharacteristics(
                    p, {klvble::kAirBootMode, klvble::kAirDataRead, klvble::kAirDataWrite});
            }
        });
    };
    platform::mainQueue().after(platform::seconds(1), discover);
}

void KLVBluetoothManager::didFailToRead(const Characteristic& c, const Error& error) {
    // Errors from outside the ATT domain count as code 1 and so always as failures, while an ATT
    // error with code 0 is ignored. After the bonding check has passed, a failed read no longer
    // ends the connection.
    long code = error.domain == kAttErrorDomain ? error.code : 1;
    if (code != 0 && sameUuid(c.uuid, klvble::kAirDataRead) && !didCheckBondingState_) {
        finalizeConnectionToReader(currentBluetoothReader_, error);
    }
}

void KLVBluetoothManager::sendData(const Bytes& frame) {
    onQueue([frame](KLVBluetoothManager& self) { self.send(frame); });
}

void KLVBluetoothManager::send(const Bytes& frame) {
    if (!validConnection()) {
        // While a wake is pending the link may still come up, so the sender only gets an error.
        // Otherwise failSend also disconnects.
        if (wakeReaderTimer_.id) {
            tellError(KLVReaderErrorBluetoothSendFailed);
        } else {
            failSend(KLVReaderErrorTransportFailure);
        }
        return;
    }
    resetPacketLayer();
    Bytes bytes = isAirReader() ? frame : dataByEncodingData(frame);
    // Four of every five chunks go without response where the reader allows it, so that a
    // frame is not held up by an acknowledgement for each chunk.
    bool paced = isPinCSRReader() || isAirReader();
    // Must be read before the loop adds chunks. If chunks were already waiting, a queued turn will
    // reach the new ones in order, and a second chain would run beside it.
    bool wasIdle = pendingChunks_.empty();
    // With L as kChunkLength, a frame of 2L + 3 bytes gives chunks of L, L and 3 bytes. An empty
    // one adds no chunk.
    for (size_t offset = 0, counter = 0; offset < bytes.size(); offset += kChunkLength) {
        auto end = bytes.begin() +
                   static_cast<std::ptrdiff_t>(std::min(offset + kChunkLength, bytes.size()));
        // The counter runs 0 to 4 and restarts for each frame, so in a paced frame of 12 chunks
        // the 5th and 10th ask for a response. Other readers get a response for every chunk.
        auto type = paced && counter != 4 ? WriteType::WithoutResponse : WriteType::WithResponse;
        pendingChunks_.push_back(
            {Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(offset), end), type});
        counter = (counter + 1) % 5;
    }
    if (wasIdle) {
        writeNextChunk();
    }
}

// One chunk per turn of the queue, so that a link lost after one chunk is seen before the
// next is written.
void KLVBluetoothManager::writeNextChunk() {
    if (pendingChunks_.empty()) {
        return;
    }
    auto p = connectedPeripheral();
    if (!p || !readerCharacteristicCommandWrite_) {
        failSend(KLVReaderErrorTransportFailure);
        return;
    }
    Chunk chunk = std::move(pendingChunks_.front());
    pendingChunks_.pop_front();
    p->writeValue(*readerCharacteristicCommandWrite_, chunk.bytes, chunk.type);
    // After the last chunk no turn is queued, so the next send finds the list empty and starts the
    // chain again.
    if (!pendingChunks_.empty()) {
        onQueue([](KLVBluetoothManager& self) { self.writeNextChunk(); });
    }
}

// Clearing the list first means that a writeNextChunk turn already queued finds nothing and
// returns. The delegate hears of the error before disconnect is called.
void KLVBluetoothManager::failSend(long code) {
    pendingChunks_.clear();
    tellError(code);
    disconnect();
}

void KLVBluetoothManager::tellError(long code) {
    if (auto link = delegate()) {
        link->didReceiveError(readerError(code));
    }
}

void KLVBluetoothManager::tellWake(bool successfully) {
    if (auto link = delegate()) {
        link->managerDidWakeReader(*this, successfully);
    }
}

void KLVBluetoothManager::wakeReader(const std::string& identifier) {
    onQueue([identifier](KLVBluetoothManager& self) { self.wake(identifier); });
}

void KLVBluetoothManager::wake(const std::string& identifier) {
    // A running timer means a wake is already under way, and its outcome answers this request as
    // well.
    if (wakeReaderTimer_.id) {
        return;
    }
    if (!connectRetrieved(
            KLVBluetoothReader::bluetoothReaderWithPeripheralIdentifier(identifier))) {
        tellWake(false);
        return;
    }
    if (connectedPeripheral()) {
        // A connected reader of these two kinds may still be asleep, so it gets seven seconds to
        // report itself awake. Other connected readers are answered at once.
        if ((isPinCSRReader() || isAirReader()) && !readerIsAwake()) {
            schedule(wakeReaderTimer_, 7, true);
        } else {
            tellWake(true);
        }
    } else if (currentBluetoothReader_ &&
               currentBluetoothReader_->readerWake() == KLVBluetoothReaderWakeUnsupported) {
        tellWake(false);
    } else {
        schedule(wakeReaderTimer_, 5, true);
    }
}

void KLVBluetoothManager::reset() {
    onQueue([](KLVBluetoothManager& self) {
        // Takes the same path as a timeout, so a pending wake is finished rather than silently
        // cancelled.
        self.fireTimer(self.wakeReaderTimer_, true);
        self.resetPacketLayer();
    });
}

void KLVBluetoothManager::stop() {
    onQueue([](KLVBluetoothManager& self) {
        self.disconnect();
        self.resetPacketLayer();
    });
}

// Replaces any pending run of this timer. The callback crosses two queues, so cancelling may come
// too late to stop it; the generation captured here lets a late callback see that it is stale. For
// example, one set at generation 4 does nothing once the timer is at 5.
void KLVBluetoothManager::schedule(Timer& timer, double seconds, bool isWakeTimer) {
    invalidate(timer);
    auto generation = timer.generation;
    timer.id = platform::mainQueue().after(platform::seconds(seconds), [weak = weak_from_this(),
                                                                        generation, isWakeTimer] {
        if (auto self = weak.lock()) {
            self->onQueue([generation, isWakeTimer](KLVBluetoothManager& manager) {
                Timer& t = isWakeTimer ? manager.wakeReaderTimer_ : manager.connectToReaderTimer_;
                if (t.id && t.generation == generation) {
                    manager.timerFired(isWakeTimer);
                }
            });
        }
    });
}

void KLVBluetoothManager::invalidate(Timer& timer) {
    if (timer.id) {
        platform::mainQueue().cancel(*timer.id);
        timer.id.reset();
    }
    // Raised even when no timer is pending, so callbacks from earlier runs can never match again.
    ++timer.generation;
}

void KLVBluetoothManager::fireTimer(Timer& timer, bool isWakeTimer) {
    if (timer.id) {
        timerFired(isWakeTimer);
    }
}

void KLVBluetoothManager::timerFired(bool isWakeTimer) {
    // Cleared before finalizing, so that code called from there no longer sees this timer as
    // pending. A wake timeout passes no error, while a connect timeout passes a transport failure.
    invalidate(isWakeTimer ? wakeReaderTimer_ : connectToReaderTimer_);
    finalizeConnectionToReader(
        currentBluetoothReader_,
        isWakeTimer ? std::nullopt
                    : std::optional<Error>(readerError(KLVReaderErrorTransportFailure)));
}

} // namespace payment
