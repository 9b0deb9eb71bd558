/*
 * Keeps the process-wide registry of reader records and answers questions about each from its live
 * peripheral, falling back on saved values. The main service identifier decides type and wake
 * support, and the last discovered signal strength decides proximity and sort order. Accessors
 * hold mutex_ for one field at a time, and derived methods build on them without holding it. That
 * mutex is not recursive, so a method that has locked it must not call an accessor of the same
 * record.
 */
#include "payment/ReaderManager/PinPlusReader/transports/bluetooth/KLVBluetoothReader.h"

#include "payment/ReaderManager/PinPlusReader/transports/bluetooth/KLVBluetoothServices.h"
#include "platform/bluetooth/BluetoothTypes.h"

#include <limits>

namespace payment {

using platform::bluetooth::Peripheral;
using platform::bluetooth::sameUuid;

namespace {
std::mutex& registryMutex() {
    static std::mutex mutex;
    return mutex;
}
// Allocated once and never freed, so it stays usable while other static objects are destroyed at
// exit. Callers must hold registryMutex().
std::map<std::string, std::shared_ptr<KLVBluetoothReader>>& registry() {
    static auto* readers = new std::map<std::string, std::shared_ptr<KLVBluetoothReader>>();
    return *readers;
}
// A missing key gives nullopt, while a key with an empty value gives an empty string.
std::optional<std::string> entry(const KLVBluetoothReader::Archive& archive, const char* key) {
    auto found = archive.find(key);
    if (found == archive.end()) {
        return std::nullopt;
    }
    return found->second;
}
} // namespace

std::shared_ptr<KLVBluetoothReader>
KLVBluetoothReader::bluetoothReaderWithPeripheralIdentifier(const std::string& identifier) {
    if (identifier.empty()) {
        return nullptr;
    }
    std::lock_guard lock(registryMutex());
    // Indexing inserts a null pointer for a new identifier, which is filled in below under the
    // same lock, so two threads cannot create two records. Keys are compared exactly, so a
    // different letter case gives a different record.
    auto& reader = registry()[identifier];
    if (!reader) {
        reader = std::make_shared<KLVBluetoothReader>(identifier);
    }
    return reader;
}

std::shared_ptr<KLVBluetoothReader>
KLVBluetoothReader::bluetoothReaderWithDict(const Archive& dict) {
    auto uuid = entry(dict, "uuid");
    return uuid ? bluetoothReaderWithPeripheralIdentifier(*uuid) : nullptr;
}

// Writes into the shared record, so other holders see the change. An archive without "service" or
// "name" clears that value. Without a usable "uuid" the result is null and nothing is changed.
std::shared_ptr<KLVBluetoothReader> KLVBluetoothReader::initWithCoder(const Archive& archive) {
    auto reader = bluetoothReaderWithDict(archive);
    if (reader) {
        reader->setDesiredServiceIdentifier(entry(archive, "service"));
        reader->setCachedReaderName(entry(archive, "name"));
    }
    return reader;
}

KLVBluetoothReaderType
KLVBluetoothReader::readerTypeForServiceUUID(const std::optional<std::string>& serviceUUID) {
    if (!serviceUUID) {
        return KLVBluetoothReaderTypeUnknown;
    }
    if (sameUuid(*serviceUUID, klvble::kServiceAir)) {
        return KLVBluetoothReaderTypeAir;
    }
    if (sameUuid(*serviceUUID, klvble::kServiceAirLite)) {
        return KLVBluetoothReaderTypeAirLite;
    }
    // Any other service counts as PinPlus; only a missing one gives Unknown.
    return KLVBluetoothReaderTypePinPlus;
}

bool KLVBluetoothReader::readerSupportsWakeForServiceUUID(const std::string& serviceUUID) {
    return isAirServiceUUID(serviceUUID) || sameUuid(serviceUUID, klvble::kServiceWakeOnBT) ||
           isPinCSRServiceUUID(serviceUUID);
}

// Does not register the record. Callers that need the shared one go through
// bluetoothReaderWithPeripheralIdentifier.
KLVBluetoothReader::KLVBluetoothReader(std::string identifier)
    : desiredPeripheralIdentifier_(std::move(identifier)) {}

// Returns its own shared pointer, so the peripheral stays alive for the caller even if
// setPeripheral replaces it meanwhile.
std::shared_ptr<Peripheral> KLVBluetoothReader::peripheral() const {
    std::lock_guard lock(mutex_);
    return peripheral_;
}

void KLVBluetoothReader::setPeripheral(std::shared_ptr<Peripheral> peripheral) {
    std::lock_guard lock(mutex_);
    if (peripheral) {
        auto name = peripheral->name();
        if (name && !name->empty()) {
            // Set directly, because setCachedReaderName would lock mutex_ again and deadlock. A
            // null or nameless peripheral leaves the last known name in place.
            cachedReaderName_ = name;
        }
    }
    peripheral_ = std::move(peripheral);
}

std::optional<std::string> KLVBluetoothReader::cachedReaderName() const {
    std::lock_guard lock(mutex_);
    return cachedReaderName_;
}

void KLVBluetoothReader::setCachedReaderName(std::optional<std::string> name) {
    std::lock_guard lock(mutex_);
    cachedReaderName_ = std::move(name);
}

std::optional<std::string> KLVBluetoothReader::desiredServiceIdentifier() const {
    std::lock_guard lock(mutex_);
    return desiredServiceIdentifier_;
}

void KLVBluetoothReader::setDesiredServiceIdentifier(std::optional<std::string> uuid) {
    std::lock_guard lock(mutex_);
    desiredServiceIdentifier_ = std::move(uuid);
}

std::optional<int> KLVBluetoothReader::discoveredRSSI() const {
    std::lock_guard lock(mutex_);
    return discoveredRSSI_;
}

void KLVBluetoothReader::setDiscoveredRSSI(std::optional<int> rssi) {
    std::lock_guard lock(mutex_);
    discoveredRSSI_ = rssi;
}

std::string KLVBluetoothReader::peripheralIdentifier() const {
    auto p = peripheral();
    return p ? p->identifier() : desiredPeripheralIdentifier_;
}

std::optional<std::string> KLVBluetoothReader::peripheralName() const {
    auto p = peripheral();
    if (p) {
        auto name = p->name();
        if (name && !name->empty()) {
            return name;
        }
    }
    return cachedReaderName();
}

std::string KLVBluetoothReader::lastSerialNumberDigits() const {
    auto name = peripheralName().value_or("");
    return name.size() < 3 ? "???" : name.substr(name.size() - 3);
}

Peripheral::State KLVBluetoothReader::peripheralState() const {
    auto p = peripheral();
    return p ? p->state() : Peripheral::State::Disconnected;
}

// The central reports signal strength with advertisements only.
std::optional<int> KLVBluetoothReader::peripheralRSSI() const {
    return discoveredRSSI();
}

// The first service in the peripheral's list counts as the main one. Until services are known, the
// saved identifier stands in, so type and wake support can be told before a connection.
std::optional<std::string> KLVBluetoothReader::mainServiceIdentifier() const {
    auto p = peripheral();
    if (p && !p->services().empty()) {
        return p->services().front().uuid;
    }
    return desiredServiceIdentifier();
}

KLVBluetoothReaderType KLVBluetoothReader::readerType() const {
    return readerTypeForServiceUUID(mainServiceIdentifier());
}

KLVBluetoothReaderWake KLVBluetoothReader::readerWake() const {
    auto service = mainServiceIdentifier();
    if (!service) {
        return KLVBluetoothReaderWakeUnknown;
    }
    return readerSupportsWakeForServiceUUID(*service) ? KLVBluetoothReaderWakeSupported
                                                      : KLVBluetoothReaderWakeUnsupported;
}

KLVBluetoothReaderProximity KLVBluetoothReader::readerProximity() const {
    auto rssi = peripheralRSSI();
    // The 127 marker has to be ruled out first, since it would otherwise pass the test for Near.
    if (!rssi || *rssi == kUnknownRSSI) {
        return KLVBluetoothReaderProximityUnknown;
    }
    // Both limits are inclusive: -59 is Near, -60 and -79 are Medium, and -80 is Far.
    if (*rssi >= -59) {
        return KLVBluetoothReaderProximityNear;
    }
    return *rssi >= -79 ? KLVBluetoothReaderProximityMedium : KLVBluetoothReaderProximityFar;
}

bool KLVBluetoothReader::isInReasonableDistance() const {
    auto proximity = readerProximity();
    // Tested by equality because the enum values do not follow distance: Medium is 1, Near is 2
    // and Far is 3. Unknown does not count as reasonable.
    return proximity == KLVBluetoothReaderProximityMedium ||
           proximity == KLVBluetoothReaderProximityNear;
}

int32_t KLVBluetoothReader::comparableRSSI() const {
    auto rssi = peripheralRSSI();
    if (!rssi || *rssi == kUnknownRSSI) {
        // The lowest possible value places readers without a reading behind every measured one.
        return std::numeric_limits<int32_t>::min();
    }
    return *rssi;
}

// With -50 here and -70 there the result is -1. The values are compared rather than subtracted, as
// the minimum used for unknown could overflow. Each record's lock is released before the other is
// taken, so opposite comparisons on two threads cannot deadlock.
int KLVBluetoothReader::compare(const KLVBluetoothReader& other) const {
    auto mine = comparableRSSI();
    auto theirs = other.comparableRSSI();
    return mine > theirs ? -1 : (mine < theirs ? 1 : 0);
}

std::string KLVBluetoothReader::description() const {
    // Indexed by KLVBluetoothReaderType, so the order must match the enum values 0 to 3, and a new
    // type needs an entry here.
    static const char* const kinds[] = {"not determined", "air", "air-lite", "dez+"};
    auto p = peripheral();
    return "<KLVBluetoothReader " + peripheralIdentifier() +
           "> WOB: " + std::to_string(readerWake()) +
           " peripheral: " + (p ? p->identifier() : std::string("(null)")) +
           " deviceType: " + kinds[readerType()];
}

KLVBluetoothReader::Archive KLVBluetoothReader::dictionaryRepresentation() const {
    auto identifier = peripheralIdentifier();
    if (identifier.empty()) {
        return {};
    }
    return {{"uuid", identifier}};
}

// The keys must match those that initWithCoder reads. Values that are not known are left out
// instead of being stored empty, and without "uuid" the archive cannot be turned back into a
// record.
KLVBluetoothReader::Archive KLVBluetoothReader::encodeWithCoder() const {
    Archive archive = dictionaryRepresentation();
    if (auto service = mainServiceIdentifier()) {
        archive["service"] = *service;
    }
    if (auto name = cachedReaderName()) {
        archive["name"] = *name;
    }
    return archive;
}

} // namespace payment
