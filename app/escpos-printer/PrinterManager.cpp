/*
 * Keeps the link to one Bluetooth printer: it scans, connects, finds the characteristics, writes
 * data and reconnects after a drop. A connection runs from connectToPeripheral through
 * servicesFound to characteristicsFound, and writeData works only once that last step has stored
 * the peripheral and its write characteristic. connectedPeripheral_ also records which printer to
 * return to: it survives a lost link or a radio switched off, and is cleared by a requested
 * disconnection. Callbacks that use the manager hold it weakly.
 */
#include "app/escpos-printer/PrinterManager.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/OutsideText.h"

#include <algorithm>
#include <mutex>

using platform::bluetooth::Characteristic;
using platform::bluetooth::sameUuid;
using platform::bluetooth::Service;
using platform::bluetooth::WriteType;

namespace {
// The attribute payload of a link that negotiated nothing larger.
constexpr size_t kMinimumAttPayload = 20;

// Null when the notification names no peripheral. A value of another type under that key would
// make any_cast throw.
BluetoothCentralHelper::PeripheralPtr peripheralOf(const platform::Notification& n) {
    auto it = n.userInfo.find(BluetoothCentralHelper::kPeripheralKey);
    if (it == n.userInfo.end()) {
        return nullptr;
    }
    return std::any_cast<BluetoothCentralHelper::PeripheralPtr>(it->second);
}
} // namespace

std::shared_ptr<PrinterManager> PrinterManager::sharedInstance() {
    static std::mutex mutex;
    static std::shared_ptr<PrinterManager> shared;
    // The lock covers both the test and the creation, so threads calling at the same time get the
    // same manager.
    std::lock_guard lock(mutex);
    if (!shared) {
        shared = create(BluetoothCentralHelper::sharedInstance(),
                        platform::NotificationCenter::defaultCenter());
    }
    return shared;
}

std::shared_ptr<PrinterManager>
PrinterManager::create(std::shared_ptr<BluetoothCentralHelper> helper,
                       platform::NotificationCenter& center) {
    std::shared_ptr<PrinterManager> manager(new PrinterManager(std::move(helper), center));
    // Subscribing cannot move into the constructor: weak_from_this is empty until a shared_ptr
    // owns the object, and the handlers would then never run.
    manager->subscribe();
    return manager;
}

PrinterManager::PrinterManager(std::shared_ptr<BluetoothCentralHelper> helper,
                               platform::NotificationCenter& center)
    : helper_(std::move(helper)), center_(center) {}

PrinterManager::~PrinterManager() {
    // The handlers' weak pointers would already make them harmless, but their registrations would
    // stay in the center.
    for (auto id : observers_) {
        center_.removeObserver(id);
    }
}

void PrinterManager::subscribe() {
    auto on = [this](const char* name,
                     void (PrinterManager::*handler)(const platform::Notification&)) {
        observers_.push_back(center_.addObserver(
            name, [weak = weak_from_this(), handler](const platform::Notification& n) {
                // The locked pointer keeps the manager alive until the handler returns.
                if (auto self = weak.lock()) {
                    ((*self).*handler)(n);
                }
            }));
    };
    on(BluetoothCentralHelper::kPeripheralConnectedNotification,
       &PrinterManager::handlePeripheralConnectNotification);
    on(BluetoothCentralHelper::kPeripheralDisconnectedNotification,
       &PrinterManager::handlePeripheralDisconnectNotification);
    on(BluetoothCentralHelper::kPoweredOnNotification,
       &PrinterManager::handleToothBluePoweredOnNotification);
    on(BluetoothCentralHelper::kPoweredOffNotification,
       &PrinterManager::handleToothBluePoweredOffNotification);
}

void PrinterManager::scanPedometersWithCompletion(Block completion) {
    // Forgetting the earlier finds lets a new scan report the same printers again.
    peripheralArray_.clear();
    scanBlock_ = std::move(completion);
    helper_->scanForPeripherals({kServiceUuid}, [weak = weak_from_this()](const PeripheralPtr& p) {
        auto self = weak.lock();
        // A scan can report one peripheral many times, as it keeps advertising; only the first
        // report goes on to the block.
        if (!self || std::find(self->peripheralArray_.begin(), self->peripheralArray_.end(), p) !=
                         self->peripheralArray_.end()) {
            return;
        }
        self->peripheralArray_.push_back(p);
        // stopScanPedometers empties the block, so a report arriving after it is recorded but
        // passed to nobody.
        if (self->scanBlock_) {
            self->scanBlock_(p);
        }
    });
}

void PrinterManager::stopScanPedometers() {
    scanBlock_ = {};
    helper_->stopScan();
}

void PrinterManager::connectToPeripheral(const PeripheralPtr& peripheral, Block completion) {
    // The completion waits here until characteristicsFound runs it. A new connection request
    // replaces one still waiting, and the reconnecting handlers pass an empty one. If discovery
    // fails or the service is missing, the chain ends without calling it.
    connectedBlock_ = std::move(completion);
    helper_->connect(peripheral, [weak = weak_from_this()](const PeripheralPtr& p) {
        p->discoverServices({}, [weak, p](platform::Result<std::vector<Service>> services) {
            auto self = weak.lock();
            if (self && services) {
                self->servicesFound(p, *services);
            }
        });
    });
}

void PrinterManager::servicesFound(const PeripheralPtr& peripheral,
                                   const std::vector<Service>& services) {
    auto service = std::find_if(services.begin(), services.end(),
                                [](const Service& s) { return sameUuid(s.uuid, kServiceUuid); });
    if (service == services.end()) {
        return;
    }
    peripheral->discoverCharacteristics(
        *service, {},
        [weak = weak_from_this(), peripheral](platform::Result<std::vector<Characteristic>> found) {
            auto self = weak.lock();
            if (self && found) {
                self->characteristicsFound(peripheral, *found);
            }
        });
}

void PrinterManager::characteristicsFound(const PeripheralPtr& peripheral,
                                          const std::vector<Characteristic>& found) {
    for (const auto& c : found) {
        if (sameUuid(c.uuid, kWriteUuid)) {
            characterWrite_ = c;
        } else if (sameUuid(c.uuid, kNotifyUuid)) {
            characterNotification_ = c;
        }
    }
    connectedPeripheral_ = peripheral;
    if (connectedBlock_) {
        // Moved out and cleared before the call, so it runs once, and a block that starts another
        // connection can store a new completion without losing it.
        auto block = std::move(connectedBlock_);
        connectedBlock_ = {};
        block(peripheral);
    }
}

void PrinterManager::disconnectToPeripheral(const PeripheralPtr& peripheral, Block completion) {
    disconnectedBlock_ = std::move(completion);
    // A disconnection asked for is not a drop: it must not be reconnected.
    if (peripheral == connectedPeripheral_) {
        // This has to come before the disconnect call, because
        // handlePeripheralDisconnectNotification compares against this field to decide whether to
        // reconnect.
        connectedPeripheral_ = nullptr;
    }
    helper_->disconnect(peripheral, [weak = weak_from_this()](const PeripheralPtr& p) {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        self->connectedPeripheral_ = nullptr;
        self->characterWrite_.reset();
        self->characterNotification_.reset();
        if (self->disconnectedBlock_) {
            auto block = std::move(self->disconnectedBlock_);
            self->disconnectedBlock_ = {};
            block(p);
        }
    });
}

bool PrinterManager::writeData(const platform::Bytes& data) {
    // Both are tested because either can be missing alone: after a drop the peripheral is kept but
    // the characteristic is gone, and during a requested disconnection the peripheral is cleared
    // first.
    if (!characterWrite_ || !connectedPeripheral_) {
        platform::log(std::to_string(data.size()) +
                      " bytes not printed: no Bluetooth printer is connected");
        return false;
    }
    // Cheap printers take no long writes: each write carries at most the link's payload.
    size_t chunk = std::max(connectedPeripheral_->maximumWriteLength(WriteType::WithoutResponse),
                            kMinimumAttPayload);
    // With a chunk of 20, 50 bytes go out as writes of 20, 20 and 10. Empty data makes no write
    // and still returns true.
    for (size_t at = 0; at < data.size(); at += chunk) {
        size_t n = std::min(chunk, data.size() - at);
        // A response is asked for with each write, so that a failure reaches the callback and is
        // logged.
        connectedPeripheral_->writeValue(
            *characterWrite_, platform::Bytes(data.begin() + at, data.begin() + at + n),
            WriteType::WithResponse, [](platform::Result<void> written) {
                if (!written) {
                    platform::log("the Bluetooth printer did not take data: " +
                                  platform::escapedForConsole(written.error().description));
                }
            });
    }
    // True means the writes were handed over, not that the printer took them; failures show up
    // later in the log only.
    return true;
}

void PrinterManager::handlePeripheralConnectNotification(const platform::Notification&) {
    // Passed on without waiting for the characteristics, so writeData may still refuse data when
    // observers hear of the connection.
    center_.post(kPrinterConnectedNotification);
}

void PrinterManager::handlePeripheralDisconnectNotification(const platform::Notification& n) {
    center_.post(kPrinterDisconnectedNotification);
    auto peripheral = peripheralOf(n);
    // Only the printer in use is reconnected. The field is already null after a requested
    // disconnection, so that case stops here.
    if (peripheral && peripheral == connectedPeripheral_) {
        // The link is gone until the reconnection completes: nothing may be written meanwhile.
        characterWrite_.reset();
        characterNotification_.reset();
        connectToPeripheral(peripheral, {});
    }
}

void PrinterManager::handleToothBluePoweredOnNotification(const platform::Notification&) {
    // The peripheral was kept while the radio was off, so the link can be rebuilt without a new
    // scan.
    if (connectedPeripheral_) {
        connectToPeripheral(connectedPeripheral_, {});
    }
}

void PrinterManager::handleToothBluePoweredOffNotification(const platform::Notification&) {
    // Clearing the characteristics makes writeData refuse while the radio is off;
    // connectedPeripheral_ stays set for the handler above.
    characterWrite_.reset();
    characterNotification_.reset();
    center_.post(kPrinterDisconnectedNotification);
}
