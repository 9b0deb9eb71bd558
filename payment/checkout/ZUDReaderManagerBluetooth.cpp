/*
 * Answers questions about the Bluetooth link and passes scan, connect and disconnect requests to
 * the facade that pinplusReader() returns. That pointer may be null: queries then fall back to
 * false, empty or null, while scan and connect report an unsupported error through their callback.
 * Bluetooth Classic readers take a separate path, chosen by the transport in the reader
 * configuration, for the connected and pending checks.
 */
#include "payment/ReaderManager/PinPlusReader/KLVBluetoothClassicManager.h"
#include "payment/ReaderManager/PinPlusReader/KLVReaderError.h"
#include "payment/ReaderManager/PinPlusReader/KLVTransportType.h"
#include "payment/checkout/ZUDReaderManager.h"

namespace payment {

namespace {

// A missing configuration counts as KLVTransportTypeNone, so callers can compare transports
// without checking for one first.
int64_t transportOf(const std::optional<KLVPinPlusReaderConfiguration>& configuration) {
    return configuration ? configuration->transportType() : KLVTransportTypeNone;
}

std::optional<std::string> accessorySerialNumberOf(const std::shared_ptr<ZUDCardReader>& reader) {
    if (!reader || !reader->readerConfiguration()) {
        return std::nullopt;
    }
    return reader->readerConfiguration()->bluetoothClassicSerialNumber();
}

} // namespace

bool ZUDReaderManager::isBluetoothSupported() const {
    const auto* facade = pinplusReader();
    return facade && facade->isBluetoothSupported();
}

bool ZUDReaderManager::isBluetoothPoweredOn() const {
    const auto* facade = pinplusReader();
    return facade && facade->isBluetoothPoweredOn();
}

bool ZUDReaderManager::isScanningForReaders() const {
    const auto* facade = pinplusReader();
    return facade && facade->isScanningForReaders();
}

std::vector<KLVPinPlusReader::BluetoothReader> ZUDReaderManager::discoveredReaders() const {
    const auto* facade = pinplusReader();
    return facade ? facade->discoveredReaders() : std::vector<KLVPinPlusReader::BluetoothReader>{};
}

void ZUDReaderManager::startScanningForReadersWithMask(
    long mask, KLVBluetoothManager::ReadersCallback updateBlock) {
    // This test is true only with a non-null facade, so the code after the guard can dereference
    // pinplusReader() unchecked. On failure the callback runs before this method returns, with an
    // empty list and the error.
    if (!isBluetoothSupported()) {
        if (updateBlock) {
            updateBlock({}, readerError(KLVReaderErrorBluetoothUnsupported));
        }
        return;
    }
    pinplusReader()->startScanningForReadersWithMask(static_cast<unsigned>(mask),
                                                     std::move(updateBlock));
}

void ZUDReaderManager::stopScanningForReaders() {
    if (auto* facade = pinplusReader()) {
        facade->stopScanningForReaders();
    }
}

void ZUDReaderManager::connectToReader(KLVPinPlusReader::BluetoothReader reader,
                                       KLVBluetoothManager::ConnectCallback updateBlock) {
    if (!isBluetoothSupported()) {
        if (updateBlock) {
            updateBlock(nullptr, readerError(KLVReaderErrorBluetoothUnsupported));
        }
        return;
    }
    pinplusReader()->connectToReader(std::move(reader), std::move(updateBlock));
}

void ZUDReaderManager::disconnectReader() {
    if (auto* facade = pinplusReader()) {
        facade->disconnectFromReader();
    }
}

bool ZUDReaderManager::changeBTMode() {
    auto* facade = pinplusReader();
    return facade && facade->changeBTMode();
}

KLVPinPlusReader::BluetoothReader ZUDReaderManager::currentBluetoothReader() const {
    return isBluetoothSupported() ? pinplusReader()->currentBluetoothReader() : nullptr;
}

bool ZUDReaderManager::bluetoothReaderIsConnected() {
    // Classic is answered by the shared manager alone; the facade is not consulted for it.
    if (transportOf(readerConfiguration()) == KLVTransportTypeBluetoothClassic) {
        const auto accessory = KLVBluetoothClassicManager::sharedManager();
        return accessory && accessory->isConnected();
    }
    const auto* facade = pinplusReader();
    return facade && facade->hasValidReaderConnection();
}

bool ZUDReaderManager::bluetoothReaderIsPendingConnectionRequest() {
    const auto& configuration = readerConfiguration();
    // Classic is judged by the configuration: a non-empty serial number counts as a pending
    // request. Reaching this branch proves that the configuration is present, since a missing one
    // gives transport None.
    if (transportOf(configuration) == KLVTransportTypeBluetoothClassic) {
        const auto& serial = configuration->bluetoothClassicSerialNumber();
        return serial && !serial->empty();
    }
    const auto reader = currentBluetoothReader();
    return reader &&
           reader->peripheralState() == platform::bluetooth::Peripheral::State::Connecting;
}

std::optional<std::string> ZUDReaderManager::bluetoothPeripheralName() {
    const auto reader = currentReader_;
    // The transport comes from the manager's configuration, but the name comes from the current
    // reader's own. A gap anywhere in that chain gives no name, and the saved reader is not tried.
    if (transportOf(readerConfiguration()) == KLVTransportTypeBluetooth) {
        if (!reader || !reader->readerConfiguration() ||
            !reader->readerConfiguration()->bluetoothReader()) {
            return std::nullopt;
        }
        return reader->readerConfiguration()->bluetoothReader()->peripheralName();
    }
    // Other transports use the accessory serial number as the name, from the current reader first
    // and then from the saved one. With no current reader and a saved serial of "A12", the result
    // is "A12".
    if (auto serial = accessorySerialNumberOf(reader)) {
        return serial;
    }
    return accessorySerialNumberOf(savedCardReader());
}

} // namespace payment
