/*
 * Owns the scripted peripherals and the power switch, and supplies centrals with backends that
 * share this radio. Backends hold the radio strongly, while the peripherals and the installed
 * factory refer to it weakly, so neither of those keeps it alive.
 */
#include "platform/bluetooth/SimulatedRadio.h"

#include "platform/bluetooth/Central.h"
#include "platform/bluetooth/SimulatedCentralBackend.h"

namespace platform::bluetooth {

std::shared_ptr<SimulatedRadio> SimulatedRadio::create() {
    // The constructor is private, out of reach of std::make_shared. The object must be owned by a
    // shared_ptr for shared_from_this to work.
    return std::shared_ptr<SimulatedRadio>(new SimulatedRadio());
}

SimulatedRadio::~SimulatedRadio() {
    if (installed_) {
        Central::setBackendFactory({});
    }
}

std::shared_ptr<SimulatedPeripheral>
SimulatedRadio::addPeripheral(const std::string& identifier, std::optional<std::string> name) {
    auto p = std::make_shared<SimulatedPeripheral>(weak_from_this(), identifier, std::move(name));
    std::lock_guard lock(*mutex_);
    peripherals_.push_back(p);
    return p;
}

std::shared_ptr<SimulatedPeripheral>
SimulatedRadio::peripheral(const std::string& identifier) const {
    std::lock_guard lock(*mutex_);
    for (const auto& p : peripherals_) {
        if (p->identifier() == identifier) {
            return p;
        }
    }
    return nullptr;
}

void SimulatedRadio::setPowered(bool powered) {
    std::lock_guard lock(*mutex_);
    // Setting the same state again sends no event.
    if (powered == powered_) {
        return;
    }
    powered_ = powered;
    for (auto* backend : backends_) {
        backend->powerChanged(powered);
    }
}

std::unique_ptr<CentralBackend> SimulatedRadio::makeBackend() {
    return std::make_unique<SimulatedCentralBackend>(shared_from_this());
}

void SimulatedRadio::useForNewCentrals() {
    installed_ = true;
    // A strong capture would keep the radio alive through the factory, and the destructor that
    // removes the factory would not run.
    Central::setBackendFactory([weak = weak_from_this()]() -> std::unique_ptr<CentralBackend> {
        auto radio = weak.lock();
        return radio ? radio->makeBackend() : nullptr;
    });
}

} // namespace platform::bluetooth
