/*
 * Turns a radio backend's events, which may arrive on any thread, into delegate calls on one
 * queue. start() wraps each event in post(), and the handlers then run on the queue, where they
 * check the present state, change it and tell the delegate. Peripherals, timers and scan fields
 * have no lock, so the public methods must be called on that queue too. A connection attempt can
 * end by success, failure, timeout, cancellation or loss of the radio; whichever comes first
 * changes the peripheral's state, and that state makes the handlers ignore late reports.
 */
#include "platform/bluetooth/Central.h"

#include "platform/bluetooth/BluezCentralBackend.h"
#include "platform/foundation/Log.h"

#include <algorithm>
#include <mutex>

namespace platform::bluetooth {

namespace {
// Guards the factory held in backendFactory(); both functions that use it take this lock first.
std::mutex factoryMutex;
std::unique_ptr<CentralBackend> bluezBackend() {
    return std::make_unique<BluezCentralBackend>();
}
Central::BackendFactory& backendFactory() {
    static Central::BackendFactory factory = bluezBackend;
    return factory;
}
} // namespace

// An empty function restores BlueZ. Centrals that already exist keep their backend.
void Central::setBackendFactory(BackendFactory factory) {
    std::lock_guard lock(factoryMutex);
    backendFactory() = factory ? std::move(factory) : bluezBackend;
}

std::shared_ptr<Central> Central::create(Queue& queue, std::weak_ptr<CentralDelegate> delegate) {
    std::unique_ptr<CentralBackend> backend;
    {
        // The factory runs with the lock held, so it must not itself call setBackendFactory() or
        // this create(). The lock ends before the central starts.
        std::lock_guard lock(factoryMutex);
        backend = backendFactory()();
    }
    return create(queue, std::move(delegate), std::move(backend));
}

std::shared_ptr<Central> Central::create(Queue& queue, std::weak_ptr<CentralDelegate> delegate,
                                         std::unique_ptr<CentralBackend> backend) {
    // start() cannot move into the constructor: weak_from_this() is empty until a shared_ptr owns
    // the object, and each posted event would then be dropped. The private constructor rules out
    // make_shared.
    std::shared_ptr<Central> central(new Central(queue, std::move(delegate), std::move(backend)));
    central->start();
    return central;
}

Central::Central(Queue& queue, std::weak_ptr<CentralDelegate> delegate,
                 std::unique_ptr<CentralBackend> backend)
    : queue_(queue), delegate_(std::move(delegate)), backend_(std::move(backend)) {}

// The queue is held by reference and is used here, so it must outlive the central.
Central::~Central() {
    for (auto& [id, timer] : connectTimers_) {
        queue_.cancel(timer);
    }
}

void Central::start() {
    // The backend may outlive a report in flight; its events hold the central weakly.
    auto post = [weak = weak_from_this(), &queue = queue_](std::function<void(Central&)> fn) {
        Central::post(weak, queue, std::move(fn));
    };
    CentralBackend::Events events;
    events.stateChanged = [post](PowerState s) {
        post([s](Central& c) { c.handleState(s); });
    };
    // The advertisement is captured by value, as the backend's reference need not outlast this
    // call while the handler runs later on the queue. The other events do the same.
    events.discovered = [post](const Advertisement& a) {
        post([a](Central& c) { c.handleDiscovered(a); });
    };
    events.connected = [post](const std::string& id) {
        post([id](Central& c) { c.handleConnected(id); });
    };
    events.connectFailed = [post](const std::string& id, const Error& e) {
        post([id, e](Central& c) { c.handleConnectFailed(id, e); });
    };
    events.disconnected = [post](const std::string& id, const std::optional<Error>& e) {
        post([id, e](Central& c) { c.handleDisconnected(id, e); });
    };
    events.valueChanged = [post](const std::string& id, const Characteristic& ch, const Bytes& v) {
        post([id, ch, v](Central& c) { c.handleValue(id, ch, v); });
    };
    backend_->start(std::move(events));
}

void Central::post(std::function<void(Central&)> fn) {
    post(weak_from_this(), queue_, std::move(fn));
}

void Central::post(const std::weak_ptr<Central>& central, Queue& queue,
                   std::function<void(Central&)> fn) {
    // The weak pointer is locked only when the queue runs the function. From then on `self` keeps
    // the central alive until `fn` returns, even if the delegate drops its own reference during
    // the event.
    queue.async([central, fn = std::move(fn)] {
        if (auto self = central.lock()) {
            fn(*self);
        }
    });
}

// The locked pointer keeps the delegate alive through the call. Without a delegate the event goes
// unreported, but the state changes made before it stand.
template <typename Event> void Central::tell(Event event) {
    if (auto delegate = delegate_.lock()) {
        event(*delegate);
    }
}

// Creates the peripheral when its identifier is first used and keeps it as long as the central
// lives, so one identifier always gives the same object and its state is shared by all holders.
std::shared_ptr<Peripheral> Central::peripheralFor(const std::string& id) {
    auto& p = peripherals_[id];
    if (!p) {
        p = std::make_shared<Peripheral>(weak_from_this(), id);
        p->name_ = backend_->name(id);
    }
    return p;
}

void Central::scanForPeripherals(const std::vector<std::string>& services, ScanOptions options) {
    scanning_ = true;
    scanServices_ = services;
    scanOptions_ = options;
    // Each new scan reports peripherals afresh, even those that an earlier scan already reported.
    seenThisScan_.clear();
    // A scan asked for before the radio is on starts as soon as it is.
    if (state_ == PowerState::PoweredOn) {
        backend_->startScan(services);
    }
}

void Central::stopScan() {
    if (!scanning_) {
        return;
    }
    // Cleared before the backend stops, so advertisements still waiting on the queue are dropped
    // by handleDiscovered(). This also withdraws a scan that was waiting for the radio.
    scanning_ = false;
    backend_->stopScan();
}

void Central::connect(const std::shared_ptr<Peripheral>& peripheral, ConnectOptions options) {
    // The delegate hears nothing of this refusal, and the peripheral's state stays as it was.
    if (state_ != PowerState::PoweredOn) {
        log("Central: connect ignored, Bluetooth is not powered on");
        return;
    }
    // A repeated request keeps the first attempt and its timeout.
    if (peripheral->state_ == Peripheral::State::Connecting ||
        peripheral->state_ == Peripheral::State::Connected) {
        return;
    }
    peripheral->state_ = Peripheral::State::Connecting;
    const std::string id = peripheral->identifier();
    // Without a timeout the attempt stays pending until the backend reports, the caller cancels or
    // the radio goes off.
    if (options.timeout) {
        connectTimers_[id] = queue_.after(*options.timeout, [weak = weak_from_this(), id] {
            auto self = weak.lock();
            if (!self) {
                return;
            }
            // Erased before the delegate is told: if it calls connect() again from the callback,
            // the new timer takes this place and must not be removed.
            self->connectTimers_.erase(id);
            auto p = self->peripheralFor(id);
            if (p->state_ != Peripheral::State::Connecting) {
                return;
            }
            // Set before the backend cancels, so that the `disconnected` that follows finds the
            // peripheral already disconnected and is ignored. The delegate gets one report, the
            // timeout.
            p->state_ = Peripheral::State::Disconnected;
            self->backend_->cancelConnection(id);
            self->tell([&](CentralDelegate& d) {
                d.centralDidFailToConnect(
                    *self, p, bluetoothError(ConnectionTimeout, "The connection timed out."));
            });
        });
    }
    backend_->connect(id);
}

void Central::cancelConnection(const std::shared_ptr<Peripheral>& peripheral) {
    if (peripheral->state_ == Peripheral::State::Disconnected) {
        return;
    }
    // Stops the timeout first, so a cancelled attempt is not reported as timed out as well. The
    // end is reported when the backend's `disconnected` arrives; a `connected` still on its way is
    // ignored because the state is no longer Connecting.
    endPendingConnect(peripheral->identifier());
    peripheral->state_ = Peripheral::State::Disconnecting;
    backend_->cancelConnection(peripheral->identifier());
}

// Unknown identifiers are left out, so the result can be shorter than the input and positions need
// not match.
std::vector<std::shared_ptr<Peripheral>>
Central::retrievePeripherals(const std::vector<std::string>& identifiers) {
    std::vector<std::shared_ptr<Peripheral>> found;
    for (const auto& id : identifiers) {
        if (backend_->knows(id)) {
            found.push_back(peripheralFor(id));
        }
    }
    return found;
}

// These links belong to the machine. The peripheral's state is not touched, so this central treats
// it as connected only after its own connect() succeeds.
std::vector<std::shared_ptr<Peripheral>>
Central::retrieveConnectedPeripherals(const std::vector<std::string>& services) {
    std::vector<std::shared_ptr<Peripheral>> found;
    for (const auto& id : backend_->connectedPeripherals(services)) {
        found.push_back(peripheralFor(id));
    }
    return found;
}

void Central::endPendingConnect(const std::string& id) {
    if (auto it = connectTimers_.find(id); it != connectTimers_.end()) {
        queue_.cancel(it->second);
        connectTimers_.erase(it);
    }
}

void Central::handleState(PowerState state) {
    if (state == state_) {
        return;
    }
    state_ = state;
    if (state != PowerState::PoweredOn) {
        // Links and pending requests end with the radio; the state change is their report.
        for (auto& [id, p] : peripherals_) {
            // Stops the timer only. A later `disconnected` for this link finds the state below and
            // is ignored.
            endPendingConnect(id);
            p->state_ = Peripheral::State::Disconnected;
            p->services_.clear();
        }
    } else if (scanning_) {
        // The wish to scan outlives a radio that was off, so the scan resumes with the same
        // services and reports every peripheral anew.
        seenThisScan_.clear();
        backend_->startScan(scanServices_);
    }
    tell([&](CentralDelegate& d) { d.centralDidUpdateState(*this, state); });
}

void Central::handleDiscovered(const Advertisement& advertisement) {
    if (!scanning_) {
        return;
    }
    // One matching service is enough. An advertisement that lists no services passes only when the
    // scan has no filter.
    if (!scanServices_.empty() &&
        std::none_of(advertisement.serviceUuids.begin(), advertisement.serviceUuids.end(),
                     [&](const std::string& u) { return uuidInList(u, scanServices_); })) {
        return;
    }
    // Recorded only after the filter: a peripheral whose first advertisement lacks the wanted
    // service can still be reported when a later one carries it.
    bool firstTime = seenThisScan_.insert(advertisement.identifier).second;
    if (!firstTime && !scanOptions_.allowDuplicates) {
        return;
    }
    auto p = peripheralFor(advertisement.identifier);
    // An advertisement without a name leaves the known one in place.
    if (advertisement.name) {
        p->name_ = advertisement.name;
    }
    tell([&](CentralDelegate& d) { d.centralDidDiscover(*this, p, advertisement); });
}

void Central::handleConnected(const std::string& id) {
    auto p = peripheralFor(id);
    // Ignores a success that arrives after a timeout, a cancellation or the loss of the radio.
    if (p->state_ != Peripheral::State::Connecting) {
        return;
    }
    endPendingConnect(id);
    p->state_ = Peripheral::State::Connected;
    if (auto name = backend_->name(id)) {
        p->name_ = name;
    }
    tell([&](CentralDelegate& d) { d.centralDidConnect(*this, p); });
}

void Central::handleConnectFailed(const std::string& id, const Error& error) {
    auto p = peripheralFor(id);
    if (p->state_ != Peripheral::State::Connecting) {
        return;
    }
    endPendingConnect(id);
    p->state_ = Peripheral::State::Disconnected;
    tell([&](CentralDelegate& d) { d.centralDidFailToConnect(*this, p, error); });
}

void Central::handleDisconnected(const std::string& id, const std::optional<Error>& error) {
    auto p = peripheralFor(id);
    if (p->state_ == Peripheral::State::Disconnected) {
        return;
    }
    // A link that breaks before it was ever reported as connected is a failed attempt. Without an
    // error, or in the Connected and Disconnecting states, the delegate gets centralDidDisconnect
    // instead.
    if (p->state_ == Peripheral::State::Connecting && error) {
        handleConnectFailed(id, *error);
        return;
    }
    endPendingConnect(id);
    p->state_ = Peripheral::State::Disconnected;
    // Services found over the old link are dropped with it, so they must be discovered again after
    // a reconnect.
    p->services_.clear();
    tell([&](CentralDelegate& d) { d.centralDidDisconnect(*this, p, error); });
}

void Central::handleValue(const std::string& id, const Characteristic& c, const Bytes& value) {
    auto p = peripheralFor(id);
    // Values go to the peripheral's own handler, not to the delegate. Those that arrive outside a
    // connection, or with no handler set, are dropped and not kept for later.
    if (p->state_ == Peripheral::State::Connected && p->valueHandler_) {
        p->valueHandler_(c, value);
    }
}

} // namespace platform::bluetooth
