#pragma once

#include "platform/bluetooth/Peripheral.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace payment {

enum KLVBluetoothReaderType : int64_t {
    KLVBluetoothReaderTypeUnknown = 0,
    KLVBluetoothReaderTypeAir = 1,
    KLVBluetoothReaderTypeAirLite = 2,
    KLVBluetoothReaderTypePinPlus = 3,
};

enum KLVBluetoothReaderWake : int64_t {
    KLVBluetoothReaderWakeUnknown = 0,
    KLVBluetoothReaderWakeSupported = 1,
    KLVBluetoothReaderWakeUnsupported = 2,
};

enum KLVBluetoothReaderProximity : int64_t {
    KLVBluetoothReaderProximityUnknown = 0,
    KLVBluetoothReaderProximityMedium = 1,
    KLVBluetoothReaderProximityNear = 2,
    KLVBluetoothReaderProximityFar = 3,
};

// One card reader seen over Bluetooth LE. There is one record per peripheral identifier in the
// process, so the scan, the connection and the saved configuration all hold the same object.
// Thread-safe: the transport fills records on its queue while screens read them.
class KLVBluetoothReader {
public:
    using Archive = std::map<std::string, std::string>;
    static constexpr int kUnknownRSSI = 127;

    static std::shared_ptr<KLVBluetoothReader>
    bluetoothReaderWithPeripheralIdentifier(const std::string& identifier);
    // The record of the "uuid" entry of a saved dictionary.
    static std::shared_ptr<KLVBluetoothReader> bluetoothReaderWithDict(const Archive& dict);
    // The saved form of encodeWithCoder: the registry's record, with the saved service and name.
    static std::shared_ptr<KLVBluetoothReader> initWithCoder(const Archive& archive);
    static KLVBluetoothReaderType
    readerTypeForServiceUUID(const std::optional<std::string>& serviceUUID);
    static bool readerSupportsWakeForServiceUUID(const std::string& serviceUUID);

    explicit KLVBluetoothReader(std::string identifier);

    std::shared_ptr<platform::bluetooth::Peripheral> peripheral() const;
    void setPeripheral(std::shared_ptr<platform::bluetooth::Peripheral> peripheral);
    std::optional<std::string> cachedReaderName() const;
    void setCachedReaderName(std::optional<std::string> name);
    std::string desiredPeripheralIdentifier() const { return desiredPeripheralIdentifier_; }
    std::optional<std::string> desiredServiceIdentifier() const;
    void setDesiredServiceIdentifier(std::optional<std::string> uuid);
    std::optional<int> discoveredRSSI() const;
    void setDiscoveredRSSI(std::optional<int> rssi);

    std::string peripheralIdentifier() const;
    std::optional<std::string> peripheralName() const;
    std::string lastSerialNumberDigits() const;
    platform::bluetooth::Peripheral::State peripheralState() const;
    std::optional<int> peripheralRSSI() const;
    std::optional<std::string> mainServiceIdentifier() const;
    KLVBluetoothReaderType readerType() const;
    KLVBluetoothReaderWake readerWake() const;
    KLVBluetoothReaderProximity readerProximity() const;
    bool isInReasonableDistance() const;
    int32_t comparableRSSI() const;
    // Negative when this reader sorts first: the stronger signal first, unknown ones last.
    int compare(const KLVBluetoothReader& other) const;
    std::string description() const;

    Archive dictionaryRepresentation() const;
    Archive encodeWithCoder() const;

private:
    const std::string desiredPeripheralIdentifier_;
    mutable std::mutex mutex_;
    std::shared_ptr<platform::bluetooth::Peripheral> peripheral_;
    std::optional<std::string> cachedReaderName_;
    std::optional<std::string> desiredServiceIdentifier_;
    std::optional<int> discoveredRSSI_;
};

} // namespace payment
