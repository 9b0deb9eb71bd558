/*
 * Runs the scanning side of the transport and the life of the central, and reacts to changes of
 * the radio's power state. Public calls hop onto the serial queue, either without waiting through
 * onQueue() or with sync when they must return a value, and results go back through the main
 * queue. Scan state, the known readers and a saved reader waiting for power are shared with the
 * connection code, so they are touched on the queue alone. Starting a scan drops the current
 * connection first.
 */
#include "payment/ReaderManager/PinPlusReader/transports/bluetooth/KLVBluetoothManager.h"

#include "payment/ReaderManager/PinPlusReader/CRC16.h"
#include "payment/ReaderManager/PinPlusReader/DiacriticFolding.h"
#include "payment/ReaderManager/PinPlusReader/KLVReaderError.h"
#include "payment/ReaderManager/PinPlusReader/KLVTransportType.h"
#include "payment/ReaderManager/PinPlusReader/transports/bluetooth/KLVBluetoothServices.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/foundation/NotificationCenter.h"

#include <algorithm>

namespace payment {

using platform::Bytes;
using platform::Error;
using namespace platform::bluetooth;

namespace {

// Plain letters for accented ones, "?" for each other character beyond ASCII.
Bytes asciiBytesOf(const std::string& text) {
    Bytes ascii;
    for (unsigned char byte : foldingDiacritics(text)) {
        if (byte < 0x80) {
            ascii.push_back(byte);
        } else if (byte >= 0xC0) {
            ascii.push_back('?');
        }
    }
    return ascii;
}

} // namespace

std::shared_ptr<KLVBluetoothManager> KLVBluetoothManager::sharedManager() {
    // The pointer is never deleted, so the shared manager is not torn down during static
    // destruction at exit.
    static auto* manager = new std::shared_ptr<KLVBluetoothManager>(create());
    return *manager;
}

std::shared_ptr<KLVBluetoothManager> KLVBluetoothManager::create() {
    // The constructor is private, so std::make_shared could not call it.
    return std::shared_ptr<KLVBluetoothManager>(new KLVBluetoothManager());
}

void KLVBluetoothManager::registerTransport(KLVTransportRegistry& registry) {
    registry.registerTransport(KLVTransportTypeBluetooth, [] { return sharedManager(); });
}

KLVBluetoothManager::KLVBluetoothManager() = default;

// The central must end on its own queue, never in the middle of one of its events.
KLVBluetoothManager::~KLVBluetoothManager() {
    queue_.sync([this] {
        for (auto* timer : {&wakeReaderTimer_, &connectToReaderTimer_}) {
            invalidate(*timer);
        }
        central_.reset();
    });
}

void KLVBluetoothManager::onQueue(std::function<void(KLVBluetoothManager&)> task) {
    // A waiting task holds only a weak reference and is dropped if the manager is gone by then; a
    // running one keeps the manager alive until it returns.
    queue_.async([weak = weak_from_this(), task = std::move(task)] {
        if (auto self = weak.lock()) {
            task(*self);
        }
    });
}

Central& KLVBluetoothManager::centralManager() {
    // The central needs a weak reference to this object as its delegate, which does not exist yet
    // inside the constructor. It is therefore made on first use, and on the queue.
    if (!central_) {
        central_ = Central::create(queue_, weak_from_this());
    }
    return *central_;
}

platform::bluetooth::PowerState KLVBluetoothManager::centralState() {
    auto state = platform::bluetooth::PowerState::Unknown;
    queue_.sync([&] { state = centralManager().state(); });
    return state;
}

void KLVBluetoothManager::startScanningForReadersWithMask(unsigned mask,
                                                          ReadersCallback updateBlock) {
    onQueue([mask, updateBlock = std::move(updateBlock)](KLVBluetoothManager& self) {
        if (self.isScanning_) {
            // The running scan goes on; only the late caller hears of the clash.
            if (updateBlock) {
                platform::mainQueue().async(
                    [updateBlock] { updateBlock({}, readerError(KLVReaderErrorBusy)); });
            }
            return;
        }
        self.disconnect();
        self.isScanning_ = true;
        self.discoveredReadersBlock_ = updateBlock;
        // The mask is kept because centralDidUpdateState() issues the scan again with it when the
        // radio is powered on.
        self.scanMask_ = mask;
        self.discoveredReadersSet_.clear();
        self.centralManager().scanForPeripherals(serviceUUIDsForScanMask(mask),
                                                 ScanOptions{.allowDuplicates = true});
    });
}

void KLVBluetoothManager::stopScanningForReaders() {
    onQueue([](KLVBluetoothManager& self) { self.stopScan(); });
}

void KLVBluetoothManager::stopScan() {
    if (!isScanning_) {
        return;
    }
    centralManager().stopScan();
    discoveredReadersBlock_ = nullptr;
    discoveredReadersSet_.clear();
    isScanning_ = false;
}

bool KLVBluetoothManager::isScanningForReaders() const {
    bool scanning = false;
    queue_.sync([&] { scanning = isScanning_; });
    return scanning;
}

std::vector<KLVBluetoothManager::Reader> KLVBluetoothManager::discoveredReaders() const {
    std::vector<Reader> readers;
    queue_.sync([&] {
        if (isScanning_) {
            readers = discoveredReadersSet_;
        }
    });
    // Sorting works on the copy, outside the queue; readers that compare equal stay in the order
    // in which they were discovered.
    std::stable_sort(readers.begin(), readers.end(),
                     [](const Reader& a, const Reader& b) { return a->compare(*b) < 0; });
    return readers;
}

KLVBluetoothManager::Reader
KLVBluetoothManager::uniqueReaderForPeripheral(const std::shared_ptr<Peripheral>& p) {
    // One reader object exists for each identifier, and a missing entry is created empty and
    // filled at once. The search in centralDidDiscover() depends on this, since it compares
    // pointers: a second object for the same peripheral would be listed twice.
    auto& reader = uniqueReaders_[p->identifier()];
    if (!reader) {
        reader = KLVBluetoothReader::bluetoothReaderWithPeripheralIdentifier(p->identifier());
    }
    if (reader->peripheral() != p) {
        reader->setPeripheral(p);
    }
    return reader;
}

void KLVBluetoothManager::centralDidDiscover(Central&, const std::shared_ptr<Peripheral>& p,
                                             const Advertisement& advertisement) {
    auto reader = uniqueReaderForPeripheral(p);
    reader->setDiscoveredRSSI(advertisement.rssi);
    if (!advertisement.serviceUuids.empty()) {
        reader->setDesiredServiceIdentifier(advertisement.serviceUuids.front());
    }
    if (std::find(discoveredReadersSet_.begin(), discoveredReadersSet_.end(), reader) ==
        discoveredReadersSet_.end()) {
        discoveredReadersSet_.push_back(reader);
    }
    platform::mainQueue().async([weak = weak_from_this()] {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        ReadersCallback block;
        // The block is looked up at delivery and not when the reader was seen, so an update still
        // waiting when the scan stops reaches nobody. Because the main queue waits here, work on
        // the serial queue must not wait for the main queue.
        self->queue_.sync(
            [&] { block = self->isScanning_ ? self->discoveredReadersBlock_ : nullptr; });
        if (block) {
            block(self->discoveredReaders(), std::nullopt);
        }
    });
}

void KLVBluetoothManager::failScan(const Error& error) {
    if (!isScanning_) {
        return;
    }
    if (auto block = discoveredReadersBlock_) {
        // Block and readers are copied before stopScan() clears them, so the caller still gets the
        // error together with what was found so far.
        std::vector<Reader> readers = discoveredReadersSet_;
        platform::mainQueue().async([block, readers, error] { block(readers, error); });
    }
    stopScan();
}

void KLVBluetoothManager::centralDidUpdateState(Central& central, PowerState state) {
    std::optional<long> code;
    if (state == PowerState::Unsupported) {
        code = KLVReaderErrorBluetoothUnsupported;
    } else if (state == PowerState::Unauthorized || state == PowerState::PoweredOff) {
        code = state == PowerState::Unauthorized ? KLVReaderErrorBluetoothUnauthorised
                                                 : KLVReaderErrorBluetoothPoweredOff;
        disconnect();
    }
    if (code) {
        failScan(readerError(*code));
    } else if (state == PowerState::PoweredOn) {
        // A running scan takes precedence; a saved reader then keeps waiting for a later power-on
        // report that finds no scan.
        if (isScanning_) {
            central.scanForPeripherals(serviceUUIDsForScanMask(scanMask_),
                                       ScanOptions{.allowDuplicates = true});
        } else if (pendingRetrievalUUID_) {
            auto identifier = *pendingRetrievalUUID_;
            // Cleared before the attempt, because connectRetrieved() stores the identifier again
            // if the radio turns out not to be on.
            pendingRetrievalUUID_.reset();
            connectRetrieved(
                KLVBluetoothReader::bluetoothReaderWithPeripheralIdentifier(identifier));
        }
    }
    platform::mainQueue().async([] {
        platform::NotificationCenter::defaultCenter().post(
            KLVReaderBluetoothNotificationCentralDidUpdateState);
    });
}

Bytes KLVBluetoothManager::readerPasswordForReaderShortName(const std::string& name) const {
    Bytes ascii(name.begin(), name.end());
    bool air = false;
    queue_.sync([&] { air = isAirReader(); });
    if (air) {
        return ascii;
    }
    // The checksum is sent low byte first, so a CRC of 0x1234 gives the bytes 34 12. An Air reader
    // gets the plain bytes of the name instead.
    uint16_t crc = calculateCRC16(ascii);
    return {static_cast<uint8_t>(crc & 0xFF), static_cast<uint8_t>(crc >> 8)};
}

bool KLVBluetoothManager::changeBTMode() {
    bool asked = false;
    queue_.sync([&] { asked = requestModeChange(); });
    return asked;
}

bool KLVBluetoothManager::requestModeChange() {
    auto p = connectedPeripheral();
    // The wake characteristic is preferred and the Air connect characteristic is used when there
    // is none. Both are empty until discovery has found them and after a disconnect, and then no
    // request is made.
    const auto& target = pinplusCharacteristicWakeWrite_ ? pinplusCharacteristicWakeWrite_
                                                         : airCharacteristicConnect_;
    if (!p || !readerService_ || !target) {
        return false;
    }
    Bytes request = asciiBytesOf(p->name().value_or(""));
    const std::string suffix = kModeChangeSuffix;
    request.insert(request.end(), suffix.begin(), suffix.end());
    p->writeValue(*target, request, WriteType::WithResponse);
    // The delay runs on the main queue, and disconnectFromReader() then returns to the serial
    // queue. It ends whatever connection is current at that moment.
    platform::mainQueue().after(platform::seconds(kModeChangeDisconnectDelay),
                                [weak = weak_from_this()] {
                                    if (auto self = weak.lock()) {
                                        self->disconnectFromReader();
                                    }
                                });
    return true;
}

std::string KLVBluetoothManager::printableCBCharacteristicsProperty(uint32_t properties) {
    static const char* const names[] = {
        "Broadcast", "Read",     "WriteWithoutResponse",      "Write",
        "Notify",    "Indicate", "AuthenticatedSignedWrites", "ExtendedProperties"};
    std::string text;
    for (unsigned bit = 0; bit < 8; ++bit) {
        // Bit 0 belongs to the first name, so 0x12, with bits 1 and 4 set, gives "Read Notify "
        // with a trailing space. Bits above 7 are ignored.
        if (properties & (1u << bit)) {
            text += names[bit];
            text += ' ';
        }
    }
    return text;
}

bool KLVBluetoothManager::isAirReader() const {
    // The service is known only between service discovery and the next reset, so this and the two
    // checks below answer false outside that time.
    return readerService_ && isAirServiceUUID(readerService_->uuid);
}

bool KLVBluetoothManager::isPinCSRReader() const {
    return readerService_ && isPinCSRServiceUUID(readerService_->uuid);
}

bool KLVBluetoothManager::isPinCSRLESCReader() const {
    return readerService_ && isPinCSRLESCUUID(readerService_->uuid);
}

} // namespace payment
