/*
 * Plays the part of a Bluetooth stack for one central, working on the scripted peripherals of a
 * shared radio. Requests from the central take the radio's recursive lock, look the peripheral up
 * by identifier, and answer or send an event before they return. In the other direction the radio
 * and its peripherals call powerChanged, heard, inRangeChanged and notified, which take no lock
 * themselves and rely on the caller holding it. The sets of pending, connected and notifying
 * entries decide which events go out. start must come first, as it stores the event callbacks and
 * registers the backend with the radio.
 */
#include "platform/bluetooth/SimulatedCentralBackend.h"

#include "platform/bluetooth/SimulatedRadio.h"

namespace platform::bluetooth {

namespace {
Error notConnected() {
    return bluetoothError(NotConnected, "The peripheral is not connected.");
}

// Writes with response may be long writes, so the peripheral's own payload limit binds just the
// writes without response. With that limit at 20, a 21-byte value passes with response and is
// refused without.
size_t writeLimit(const SimulatedPeripheral& p, WriteType type) {
    return type == WriteType::WithResponse ? kLongWriteLength : p.maximumWriteLength();
}
} // namespace

SimulatedCentralBackend::SimulatedCentralBackend(std::shared_ptr<SimulatedRadio> radio)
    : radio_(std::move(radio)) {}

// The radio keeps plain pointers to its backends, so this one must leave the set under the lock
// before it dies. The guard is released before radio_ is, since members are destroyed after the
// destructor's body.
SimulatedCentralBackend::~SimulatedCentralBackend() {
    std::lock_guard lock(*radio_->mutex_);
    radio_->backends_.erase(this);
}

// The callbacks are stored before the backend is registered, because from then on the radio may
// send events through them. The current power state is reported at once, so a central need not
// wait for a change.
void SimulatedCentralBackend::start(Events events) {
    std::lock_guard lock(*radio_->mutex_);
    events_ = std::move(events);
    radio_->backends_.insert(this);
    events_.stateChanged(radio_->powered() ? PowerState::PoweredOn : PowerState::PoweredOff);
}

// Peripherals that advertise continuously are reported right away, without a new advertise() call.
// The scanning flag is set first because heard() drops whatever arrives while it is false.
void SimulatedCentralBackend::startScan(const std::vector<std::string>&) {
    std::lock_guard lock(*radio_->mutex_);
    scanning_ = true;
    for (const auto& p : radio_->peripherals_) {
        if (p->heardByNewScans() && radio_->powered()) {
            heard(*p);
        }
    }
}

void SimulatedCentralBackend::stopScan() {
    std::lock_guard lock(*radio_->mutex_);
    scanning_ = false;
}

// A request for a peripheral out of range stays pending until inRangeChanged calls this method
// again. An unknown identifier or a radio without power ends the request with no event and nothing
// pending.
void SimulatedCentralBackend::connect(const std::string& id) {
    std::lock_guard lock(*radio_->mutex_);
    auto p = radio_->peripheral(id);
    if (!p || !radio_->powered()) {
        return;
    }
    if (!p->inRange()) {
        pending_.insert(id);
        return;
    }
    pending_.erase(id);
    connected_.insert(id);
    // Counts completed connections, not requests: one that waits out of range adds 1 when it
    // finally succeeds.
    ++p->connectionCount_;
    events_.connected(id);
}

// Also withdraws a request that is still pending. The event carries no error, which sets a
// requested end apart from a lost link.
void SimulatedCentralBackend::cancelConnection(const std::string& id) {
    std::lock_guard lock(*radio_->mutex_);
    pending_.erase(id);
    connected_.erase(id);
    forgetNotifications(id);
    events_.disconnected(id, std::nullopt);
}

bool SimulatedCentralBackend::knows(const std::string& id) {
    std::lock_guard lock(*radio_->mutex_);
    return radio_->peripheral(id) != nullptr;
}

std::optional<std::string> SimulatedCentralBackend::name(const std::string& id) {
    std::lock_guard lock(*radio_->mutex_);
    auto p = radio_->peripheral(id);
    return p ? p->name() : std::nullopt;
}

std::vector<std::string>
SimulatedCentralBackend::connectedPeripherals(const std::vector<std::string>& services) {
    std::lock_guard lock(*radio_->mutex_);
    std::vector<std::string> ids;
    // Identifiers enter connected_ only after the radio has found them, so the lookup succeeds
    // here. The break lists a peripheral once even if several of its services match.
    for (const auto& id : connected_) {
        auto p = radio_->peripheral(id);
        for (const auto& s : p->services_) {
            if (services.empty() || uuidInList(s.service.uuid, services)) {
                ids.push_back(id);
                break;
            }
        }
    }
    return ids;
}

// The slash matters: without it, forgetting "P1" would also remove "P10/service0/char0".
void SimulatedCentralBackend::forgetNotifications(const std::string& id) {
    // Attribute handles of a peripheral begin with its identifier.
    std::erase_if(notifying_,
                  [&](const std::string& handle) { return handle.starts_with(id + "/"); });
}

// Gives null unless this central is connected to the peripheral. The plain pointer stays valid
// because the radio's list owns the object; callers hold the lock while they use it.
SimulatedPeripheral* SimulatedCentralBackend::linked(const std::string& id) const {
    return connected_.count(id) ? radio_->peripheral(id).get() : nullptr;
}

void SimulatedCentralBackend::discoverServices(const std::string& id,
                                               Completion<std::vector<Service>> done) {
    std::lock_guard lock(*radio_->mutex_);
    auto* p = linked(id);
    if (!p) {
        done(notConnected());
        return;
    }
    std::vector<Service> services;
    for (const auto& s : p->services_) {
        services.push_back(s.service);
    }
    done(services);
}

void SimulatedCentralBackend::discoverCharacteristics(
    const std::string& id, const Service& service, Completion<std::vector<Characteristic>> done) {
    std::lock_guard lock(*radio_->mutex_);
    auto* p = linked(id);
    if (!p) {
        done(notConnected());
        return;
    }
    for (const auto& s : p->services_) {
        // Compared by handle, as two services of one peripheral may share a UUID.
        if (s.service.handle == service.handle) {
            done(s.characteristics);
            return;
        }
    }
    done(bluetoothError(InvalidHandle, "No such service."));
}

void SimulatedCentralBackend::write(const std::string& id, const Characteristic& c,
                                    const Bytes& data, WriteType type, Completion<void> done) {
    std::lock_guard lock(*radio_->mutex_);
    auto* p = linked(id);
    if (!p) {
        done(notConnected());
        return;
    }
    // A value of exactly the limit is accepted. The test comes before the write handler, so a
    // script never sees a value that is too long.
    if (data.size() > writeLimit(*p, type)) {
        done(Error(kAttErrorDomain, 0x0D, "Invalid attribute value length."));
        return;
    }
    // The handler runs under the lock, which is recursive, so it may call notify() on the
    // peripheral. The write is recorded after it returns, so writes() called from inside the
    // handler does not yet contain this value.
    auto reply = p->writeHandler_ ? p->writeHandler_(c.uuid, data)
                                  : SimulatedPeripheral::WriteReply::Acknowledge;
    if (reply != SimulatedPeripheral::WriteReply::Refuse) {
        p->writes_[c.handle].push_back(data);
        p->writeTypes_[c.handle].push_back(type);
    }
    // A withheld reply is recorded like an acknowledged one, but done is never called, which lets
    // a test play a peripheral that stays silent. A refused write is answered and not recorded.
    if (reply == SimulatedPeripheral::WriteReply::Acknowledge) {
        done({});
    } else if (reply == SimulatedPeripheral::WriteReply::Refuse) {
        done(Error(kAttErrorDomain, 0x0E, "The peripheral refused the write."));
    }
}

void SimulatedCentralBackend::read(const std::string& id, const Characteristic& c,
                                   Completion<Bytes> done) {
    std::lock_guard lock(*radio_->mutex_);
    auto* p = linked(id);
    if (!p) {
        done(notConnected());
        return;
    }
    // A characteristic whose value was never set reads as an empty value, not as an error; the
    // lookup creates that empty entry.
    done(p->values_[c.handle]);
}

void SimulatedCentralBackend::setNotify(const std::string& id, const Characteristic& c,
                                        bool enabled, Completion<void> done) {
    std::lock_guard lock(*radio_->mutex_);
    if (!linked(id)) {
        done(notConnected());
        return;
    }
    if (enabled) {
        notifying_.insert(c.handle);
    } else {
        notifying_.erase(c.handle);
    }
    done({});
}

size_t SimulatedCentralBackend::maximumWriteLength(const std::string& id, WriteType type) {
    std::lock_guard lock(*radio_->mutex_);
    // Looks in the radio instead of using linked(), so the limit is available before a connection
    // exists. An unknown peripheral gives 0.
    auto p = radio_->peripheral(id);
    return p ? writeLimit(*p, type) : 0;
}

// Losing power drops links, pending requests and subscriptions with the state change as the sole
// event, without a disconnected event per peripheral. They do not come back with the power. The
// scanning flag is kept, so a running scan hears advertisements again afterwards.
void SimulatedCentralBackend::powerChanged(bool powered) {
    if (!powered) {
        pending_.clear();
        connected_.clear();
        notifying_.clear();
    }
    events_.stateChanged(powered ? PowerState::PoweredOn : PowerState::PoweredOff);
}

void SimulatedCentralBackend::heard(const SimulatedPeripheral& peripheral) {
    if (scanning_) {
        events_.discovered(peripheral.advertisement());
    }
}

// The peripheral has already stored its new range. erase() doubles as the test for a link, so a
// second report of being out of range sends no second disconnection. Back in range, a pending
// identifier goes through connect(), which removes it from pending_ and reports the connection.
void SimulatedCentralBackend::inRangeChanged(SimulatedPeripheral& peripheral) {
    const std::string& id = peripheral.identifier();
    if (!peripheral.inRange() && connected_.erase(id)) {
        forgetNotifications(id);
        events_.disconnected(id, bluetoothError(PeripheralDisconnected,
                                                "The peripheral disconnected from the central."));
    } else if (peripheral.inRange() && pending_.count(id)) {
        connect(id);
    }
}

void SimulatedCentralBackend::notified(const SimulatedPeripheral& peripheral,
                                       const Characteristic& c, const Bytes& value) {
    // Both tests are needed: the central must be linked to this peripheral and have enabled this
    // characteristic.
    if (connected_.count(peripheral.identifier()) && notifying_.count(c.handle)) {
        events_.valueChanged(peripheral.identifier(), c, value);
    }
}

} // namespace platform::bluetooth
