/*
 * Holds the scripted state of one simulated peripheral and passes its changes to the backends
 * registered with the radio. Setters store values under the shared lock, while advertise,
 * setInRange and notify also call each backend, which decides by its own scan, link and
 * subscription state whether its central hears of it. Backends in turn read the services and
 * values and record writes here as friends. Values and writes are kept by characteristic handle,
 * and find() turns a UUID into that handle.
 */
#include "platform/bluetooth/SimulatedPeripheral.h"

#include "platform/bluetooth/SimulatedCentralBackend.h"
#include "platform/bluetooth/SimulatedRadio.h"

namespace platform::bluetooth {

SimulatedPeripheral::SimulatedPeripheral(std::weak_ptr<SimulatedRadio> radio,
                                         std::string identifier, std::optional<std::string> name)
    : radio_(std::move(radio)), identifier_(std::move(identifier)), name_(std::move(name)) {
    // Uses the member, as the parameter has been moved from. Without a living radio the peripheral
    // gets a lock of its own, so the methods that lock still work.
    auto r = radio_.lock();
    air_ = r ? r->mutex_ : std::make_shared<std::recursive_mutex>();
}

void SimulatedPeripheral::addService(
    const std::string& uuid, const std::vector<std::pair<std::string, uint32_t>>& characteristics) {
    std::lock_guard lock(*air_);
    GattService s;
    // Handles are numbered by position: the second characteristic of the first service of "P1"
    // gets "P1/service0/char1". The leading identifier keeps handles of different peripherals
    // apart and lets a backend remove one peripheral's subscriptions by prefix.
    s.service = {canonicalUuid(uuid), identifier_ + "/service" + std::to_string(services_.size())};
    for (const auto& [charUuid, properties] : characteristics) {
        s.characteristics.push_back(
            {canonicalUuid(charUuid),
             s.service.handle + "/char" + std::to_string(s.characteristics.size()),
             s.service.handle, properties});
    }
    services_.push_back(std::move(s));
}

void SimulatedPeripheral::setAdvertisedServices(std::vector<std::string> uuids) {
    std::lock_guard lock(*air_);
    advertised_ = std::move(uuids);
}

void SimulatedPeripheral::setManufacturerData(Bytes data) {
    std::lock_guard lock(*air_);
    manufacturerData_ = std::move(data);
}

void SimulatedPeripheral::setRssi(int rssi) {
    std::lock_guard lock(*air_);
    rssi_ = rssi;
}

void SimulatedPeripheral::setMaximumWriteLength(size_t length) {
    std::lock_guard lock(*air_);
    maximumWriteLength_ = length;
}

// Accepts a UUID in short or full form, or a handle. If two characteristics share a UUID the first
// one wins, and the handle is the way to reach the other. The caller must hold the lock, and the
// pointer must not be kept across addService, which may move the services.
const Characteristic* SimulatedPeripheral::find(const std::string& uuidOrHandle) const {
    for (const auto& s : services_) {
        for (const auto& c : s.characteristics) {
            if (c.handle == uuidOrHandle || sameUuid(c.uuid, uuidOrHandle)) {
                return &c;
            }
        }
    }
    return nullptr;
}

// Sets what later reads return and sends no notification. An unknown characteristic is ignored.
void SimulatedPeripheral::setValue(const std::string& characteristicUuid, Bytes value) {
    std::lock_guard lock(*air_);
    if (const Characteristic* c = find(characteristicUuid)) {
        values_[c->handle] = std::move(value);
    }
}

void SimulatedPeripheral::setWriteHandler(WriteHandler handler) {
    std::lock_guard lock(*air_);
    writeHandler_ = std::move(handler);
}

// Takes no lock; the backends call it while the lock is held.
Advertisement SimulatedPeripheral::advertisement() const {
    return Advertisement{identifier_, name_, manufacturerData_, advertised_, rssi_};
}

bool SimulatedPeripheral::heardByNewScans() const {
    return advertising_ && inRange_;
}

// Sends one advertisement whether or not continuous advertising is on. Without a radio, without
// power or out of range, nobody hears it.
void SimulatedPeripheral::advertise() {
    std::lock_guard lock(*air_);
    auto radio = radio_.lock();
    if (!radio || !radio->powered() || !inRange_) {
        return;
    }
    for (auto* backend : radio->backends_) {
        backend->heard(*this);
    }
}

void SimulatedPeripheral::setAdvertising(bool advertising) {
    std::lock_guard lock(*air_);
    advertising_ = advertising;
    // Scans already running hear this single advertisement; scans started later find the
    // peripheral through heardByNewScans.
    if (advertising) {
        advertise();
    }
}

void SimulatedPeripheral::setInRange(bool inRange) {
    std::lock_guard lock(*air_);
    // Stored before the backends are told, because they read the new range back through inRange().
    // That call, and a connect it may lead to, takes the same lock again, which works because the
    // lock is recursive.
    inRange_ = inRange;
    if (auto radio = radio_.lock()) {
        for (auto* backend : radio->backends_) {
            backend->inRangeChanged(*this);
        }
    }
}

// Passes the value on without storing it, so a read still returns what setValue last set.
void SimulatedPeripheral::notify(const std::string& characteristicUuid, const Bytes& value) {
    std::lock_guard lock(*air_);
    auto radio = radio_.lock();
    const Characteristic* c = find(characteristicUuid);
    if (!radio || !c) {
        return;
    }
    for (auto* backend : radio->backends_) {
        backend->notified(*this, *c, value);
    }
}

bool SimulatedPeripheral::inRange() const {
    std::lock_guard lock(*air_);
    return inRange_;
}

size_t SimulatedPeripheral::maximumWriteLength() const {
    std::lock_guard lock(*air_);
    return maximumWriteLength_;
}

int SimulatedPeripheral::connectionCount() const {
    std::lock_guard lock(*air_);
    return connectionCount_;
}

std::vector<Bytes> SimulatedPeripheral::writes(const std::string& characteristicUuid) const {
    std::lock_guard lock(*air_);
    const Characteristic* c = find(characteristicUuid);
    if (!c) {
        return {};
    }
    // Searched with find because operator[] would add an entry and is not available in a const
    // method.
    auto it = writes_.find(c->handle);
    return it == writes_.end() ? std::vector<Bytes>{} : it->second;
}

std::vector<WriteType>
SimulatedPeripheral::writeTypes(const std::string& characteristicUuid) const {
    std::lock_guard lock(*air_);
    const Characteristic* c = find(characteristicUuid);
    if (!c) {
        return {};
    }
    auto it = writeTypes_.find(c->handle);
    return it == writeTypes_.end() ? std::vector<WriteType>{} : it->second;
}

// Joins a copy that writes() made under the lock, so no lock is needed here. Writes of 1B 40 and
// then 0A give 1B 40 0A.
Bytes SimulatedPeripheral::received(const std::string& characteristicUuid) const {
    Bytes all;
    for (const auto& w : writes(characteristicUuid)) {
        all.insert(all.end(), w.begin(), w.end());
    }
    return all;
}

} // namespace platform::bluetooth
