/*
 * Turns BlueZ's D-Bus objects and signals into the central's events, and the central's requests
 * into BlueZ calls. start subscribes, runs the bus event loop on its own thread and fills the
 * cache; from then on a signal updates the cache first and raises events from it afterwards. A
 * connection moves from pending_ to connected_ once BlueZ has resolved the device's services,
 * which is learnt from the Connect reply or from a property change. Replies arrive on the bus
 * thread, so state shared with callers is guarded by mutex_, which is released before an event or
 * completion is called.
 */
#include "platform/bluetooth/BluezCentralBackend.h"

#include "platform/bluetooth/BluezInterfaces.h"
#include "platform/foundation/Log.h"

namespace platform::bluetooth {

namespace {
using namespace bluez;
// BlueZ gives up on a connection after its page time-out; the request stays pending for the
// central until it is cancelled, so it is asked again after this pause.
constexpr auto kReconnectPause = std::chrono::seconds(2);
// The default ATT MTU of 23 bytes less the 3 header bytes of a write; maximumWriteLength falls
// back to it when the cache has no usable MTU.
constexpr size_t kDefaultAttPayload = 20;

// Every D-Bus failure gets the code Unknown, so callers can tell failures apart only by the D-Bus
// error name that leads the description.
Error errorOf(const sdbus::Error& e) {
    return bluetoothError(Unknown, e.getName() + ": " + e.getMessage());
}

// Sending fails only when the bus connection is broken; that becomes an error value.
Result<void> send(const std::function<void()>& call) {
    // Success means only that the message was handed over. How BlueZ answered reaches the call's
    // own reply handler, so a caller has to deal with both outcomes.
    try {
        call();
        return {};
    } catch (const sdbus::Error& e) {
        return errorOf(e);
    }
}

void logUnsent(const char* what, const Result<void>& sent) {
    if (!sent) {
        log(std::string("Bluetooth: ") + what + " not sent: " + sent.error().description);
    }
}
} // namespace

BluezCentralBackend::BluezCentralBackend()
    : retries_(std::make_unique<SerialQueue>("bluez.retries")) {}

BluezCentralBackend::~BluezCentralBackend() {
    // The retry queue goes first, because its work calls requestConnect, which needs the
    // connection and the proxies.
    retries_.reset();
    if (connection_) {
        // Ends the bus thread, so that no signal or reply handler runs while the members it uses
        // are being destroyed.
        connection_->leaveEventLoop();
    }
    // Released outside the lock: a proxy's release takes the bus lock, and reply handlers on the
    // bus thread hold the bus lock while they take this one.
    std::map<std::string, std::unique_ptr<sdbus::IProxy>> proxies;
    {
        std::lock_guard lock(mutex_);
        proxies.swap(proxies_);
    }
}

void BluezCentralBackend::start(Events events) {
    // Has to be set before the event loop starts: handlers on the bus thread call events_ without
    // taking a lock.
    events_ = std::move(events);
    try {
        connection_ = sdbus::createSystemBusConnection();
        root_ = sdbus::createProxy(*connection_, kBus, "/");
        root_->uponSignal("InterfacesAdded")
            .onInterface(kObjectManager)
            .call([this](const sdbus::ObjectPath& path, const BluezObjectCache::Interfaces& added) {
                onInterfacesAdded(path, added);
            });
        root_->uponSignal("InterfacesRemoved")
            .onInterface(kObjectManager)
            .call([this](const sdbus::ObjectPath& path, const std::vector<std::string>& removed) {
                cache_.remove(path, removed);
                reportState();
            });
        root_->finishRegistration();
        // One match covers the property changes of all BlueZ objects, so devices and
        // characteristics need no signal registration of their own; onPropertiesChanged tells them
        // apart by path and interface.
        propertiesMatch_ = connection_->addMatch(
            "type='signal',sender='org.bluez',interface='org.freedesktop.DBus.Properties',"
            "member='PropertiesChanged'",
            [this](sdbus::Message& m) { onPropertiesChanged(m); });
        connection_->enterEventLoopAsync();
        // Loaded only after the subscriptions are active. An object that appears in between is
        // then announced by its signal, whereas loading first would leave a gap in which it could
        // be missed.
        loadObjects();
    } catch (const sdbus::Error& e) {
        log("Bluetooth: BlueZ is not reachable: " + e.getMessage());
        events_.stateChanged(PowerState::Unsupported);
        return;
    }
    reportState();
}

void BluezCentralBackend::loadObjects() {
    std::map<sdbus::ObjectPath, BluezObjectCache::Interfaces> objects;
    // This call blocks until BlueZ answers. If it throws, start catches the error and reports
    // Unsupported.
    root_->callMethod("GetManagedObjects").onInterface(kObjectManager).storeResultsTo(objects);
    for (const auto& [path, interfaces] : objects) {
        cache_.add(path, interfaces);
    }
}

void BluezCentralBackend::reportState() {
    bool powered = cache_.adapterPowered();
    {
        std::lock_guard lock(mutex_);
        // reportedPowered_ is empty at first, so the first call gets through even when the adapter
        // is off. After that only a change does, which also absorbs the overlap between start and
        // a signal on the bus thread.
        if (reportedPowered_ == powered) {
            return;
        }
        reportedPowered_ = powered;
        if (!powered) {
            // Without power no connection survives. Clearing pending_ also ends the reconnect
            // attempts, which look for their id there. The devices get no disconnected event of
            // their own; the state change stands for all of them.
            pending_.clear();
            connected_.clear();
            notifying_.clear();
        }
    }
    if (!cache_.adapterPath()) {
        events_.stateChanged(PowerState::Unsupported);
        return;
    }
    events_.stateChanged(powered ? PowerState::PoweredOn : PowerState::PoweredOff);
}

sdbus::IProxy& BluezCentralBackend::proxy(const std::string& path) {
    std::lock_guard lock(mutex_);
    // Created on first use and kept until the destructor, so the returned reference stays valid
    // after the lock is released.
    auto& p = proxies_[path];
    if (!p) {
        p = sdbus::createProxy(*connection_, kBus, path);
    }
    return *p;
}

void BluezCentralBackend::onInterfacesAdded(const sdbus::ObjectPath& path,
                                            const BluezObjectCache::Interfaces& added) {
    // The cache comes first, because reportState and reportDevice read their data from it and not
    // from the signal.
    cache_.add(path, added);
    if (added.count(kAdapter)) {
        reportState();
    }
    if (added.count(kDevice)) {
        if (auto address = cache_.deviceAddress(path)) {
            reportDevice(*address);
        }
    }
}

void BluezCentralBackend::onPropertiesChanged(sdbus::Message& message) {
    std::string interface;
    BluezObjectCache::Properties changed;
    std::vector<std::string> invalidated;
    try {
        // The three values must be read in the order in which the PropertiesChanged signal carries
        // them.
        message >> interface >> changed >> invalidated;
    } catch (const sdbus::Error& e) {
        log("Bluetooth: unreadable property change: " + e.getMessage());
        return;
    }
    const std::string path = message.getPath();
    // Updated before the branches below, so that the flags and records they look up already hold
    // the new values.
    cache_.update(path, interface, changed, invalidated);
    if (interface == kAdapter && changed.count("Powered")) {
        reportState();
    } else if (interface == kDevice) {
        onDeviceChanged(path, changed);
    } else if (interface == kCharacteristic && changed.count("Value")) {
        auto address = cache_.owningDeviceAddress(path);
        auto c = cache_.characteristic(path);
        bool wanted = false;
        {
            std::lock_guard lock(mutex_);
            // BlueZ also changes Value after a plain read, so a change counts as a notification
            // only if setNotify enabled this path and the device is connected through this
            // backend.
            wanted = notifying_.count(path) && address && connected_.count(*address);
        }
        // Asking the variant for a type it does not hold would throw on the bus thread, so the
        // type is checked first.
        if (wanted && c && changed.at("Value").containsValueOfType<std::vector<uint8_t>>()) {
            events_.valueChanged(*address, *c, changed.at("Value").get<std::vector<uint8_t>>());
        }
    }
}

void BluezCentralBackend::onDeviceChanged(const std::string& path,
                                          const BluezObjectCache::Properties& changed) {
    auto address = cache_.deviceAddress(path);
    if (!address) {
        return;
    }
    // A fresh RSSI or manufacturer record means the device was just heard.
    if (changed.count("RSSI") || changed.count("ManufacturerData")) {
        reportDevice(*address);
    }
    // The key in `changed` says only that the flag was touched; the cache says whether it is now
    // true. Reacting to the key alone would finish a connection when the services go away.
    if (changed.count("ServicesResolved") && cache_.deviceFlag(*address, "ServicesResolved")) {
        finishConnect(*address);
    }
    if (changed.count("Connected") && !cache_.deviceFlag(*address, "Connected")) {
        bool lost = false;
        {
            std::lock_guard lock(mutex_);
            // Only a device still in connected_ counts as lost. cancelConnection removes the id
            // beforehand, so the later Connected=false does not raise a second disconnected event.
            lost = connected_.erase(*address) > 0;
        }
        if (lost) {
            events_.disconnected(*address,
                                 bluetoothError(PeripheralDisconnected,
                                                "The peripheral disconnected from the central."));
        }
    }
}

void BluezCentralBackend::reportDevice(const std::string& address) {
    {
        std::lock_guard lock(mutex_);
        if (!scanning_) {
            return;
        }
    }
    auto advertisement = cache_.advertisement(address);
    // An rssi of 127 means no reading: BlueZ knows the device, but there is no sign that it is in
    // range now, so it is not reported as discovered.
    if (advertisement && advertisement->rssi != 127) {
        events_.discovered(*advertisement);
    }
}

void BluezCentralBackend::startScan(const std::vector<std::string>& services) {
    auto adapter = cache_.adapterPath();
    if (!adapter) {
        return;
    }
    std::vector<std::string> uuids;
    for (const auto& s : services) {
        // The filter gets the long form: "18F0" becomes "000018f0-0000-1000-8000-00805f9b34fb".
        uuids.push_back(fullUuid(s));
    }
    std::map<std::string, sdbus::Variant> filter = {
        {"UUIDs", sdbus::Variant(uuids)},
        {"Transport", sdbus::Variant(std::string("le"))},
        {"DuplicateData", sdbus::Variant(true)},
    };
    {
        std::lock_guard lock(mutex_);
        // Set before anything is sent, because reportDevice drops devices while it is false,
        // including those reported at the end of this method.
        scanning_ = true;
        scanServices_ = services;
    }
    // The reply handler runs after this method has returned, so it captures its own copy of the
    // path.
    const std::string path = *adapter;
    // StartDiscovery is sent from the reply to SetDiscoveryFilter, so the filter has been dealt
    // with before discovery begins.
    logUnsent("scan filter", send([&] {
                  proxy(path)
                      .callMethodAsync("SetDiscoveryFilter")
                      .onInterface(kAdapter)
                      .withArguments(filter)
                      .uponReplyInvoke([this, path](const sdbus::Error*) {
                          // Discovery runs with or without the filter; the central filters too.
                          logUnsent("scan", send([&] {
                                        proxy(path)
                                            .callMethodAsync("StartDiscovery")
                                            .onInterface(kAdapter)
                                            .uponReplyInvoke([](const sdbus::Error* e) {
                                                if (e) {
                                                    log("Bluetooth: scan not started: " +
                                                        e->getMessage());
                                                }
                                            });
                                    }));
                      });
              }));
    // Devices already in the cache would otherwise stay unseen until their next property change.
    for (const auto& address : cache_.deviceAddresses()) {
        reportDevice(address);
    }
}

void BluezCentralBackend::stopScan() {
    {
        std::lock_guard lock(mutex_);
        scanning_ = false;
    }
    if (auto adapter = cache_.adapterPath()) {
        logUnsent("scan stop", send([&] {
                      proxy(*adapter)
                          .callMethodAsync("StopDiscovery")
                          .onInterface(kAdapter)
                          .uponReplyInvoke([](const sdbus::Error* e) {
                              if (e) {
                                  log("Bluetooth: scan not stopped: " + e->getMessage());
                              }
                          });
                  }));
    }
}

void BluezCentralBackend::connect(const std::string& id) {
    if (!cache_.devicePath(id)) {
        events_.connectFailed(id, bluetoothError(InvalidParameters, "Unknown peripheral."));
        return;
    }
    {
        std::lock_guard lock(mutex_);
        // Entered before the request goes out: a reply that found no pending id would be taken for
        // a cancelled connection and ignored.
        pending_.insert(id);
    }
    requestConnect(id);
}

void BluezCentralBackend::requestConnect(const std::string& id) {
    auto path = cache_.devicePath(id);
    if (!path) {
        return;
    }
    auto sent = send([&] {
        proxy(*path).callMethodAsync("Connect").onInterface(kDevice).uponReplyInvoke(
            [this, id](const sdbus::Error* e) { connectReplied(id, e); });
    });
    // An error reply from BlueZ is retried, but a request that cannot even be sent ends the
    // attempt and is reported as failed.
    if (!sent) {
        {
            std::lock_guard lock(mutex_);
            pending_.erase(id);
        }
        events_.connectFailed(id, sent.error());
    }
}

void BluezCentralBackend::connectReplied(const std::string& id, const sdbus::Error* error) {
    {
        std::lock_guard lock(mutex_);
        // The id is gone if the connection was cancelled, the adapter lost power, or a property
        // change has already finished the connection.
        if (!pending_.count(id)) {
            return;
        }
    }
    // A device some other client connected is as good as one we connected.
    if (error && error->getName() != "org.bluez.Error.AlreadyConnected") {
        retries_->after(kReconnectPause, [this, id] {
            std::lock_guard lock(mutex_);
            // Checked again after the pause, so a cancellation during those two seconds stops the
            // retries.
            if (pending_.count(id)) {
                // Queued rather than called directly, because mutex_ is held here and
                // requestConnect locks it again through proxy, which would deadlock.
                retries_->async([this, id] { requestConnect(id); });
            }
        });
        return;
    }
    // If the services were resolved before the reply, as with a device that was already connected,
    // no further property change may come, so the connection is finished here. Otherwise
    // onDeviceChanged finishes it later.
    if (cache_.deviceFlag(id, "ServicesResolved")) {
        finishConnect(id);
    }
}

void BluezCentralBackend::finishConnect(const std::string& id) {
    {
        std::lock_guard lock(mutex_);
        // Both the Connect reply and the ServicesResolved change can lead here. Whichever erases
        // the id first raises the event; the other finds nothing and returns, so connected is
        // raised once per request.
        if (!pending_.erase(id)) {
            return;
        }
        connected_.insert(id);
    }
    events_.connected(id);
}

void BluezCentralBackend::cancelConnection(const std::string& id) {
    {
        std::lock_guard lock(mutex_);
        // Forgotten before Disconnect is sent, so that a late Connect reply or property change for
        // this id has no effect.
        pending_.erase(id);
        connected_.erase(id);
    }
    if (auto path = cache_.devicePath(id)) {
        logUnsent("disconnection", send([&] {
                      proxy(*path)
                          .callMethodAsync("Disconnect")
                          .onInterface(kDevice)
                          .uponReplyInvoke([](const sdbus::Error*) {});
                  }));
    }
    // Raised at once, without waiting for BlueZ's reply. The absent error marks a disconnection
    // that was asked for, unlike the one from onDeviceChanged.
    events_.disconnected(id, std::nullopt);
}

bool BluezCentralBackend::knows(const std::string& id) {
    return cache_.devicePath(id).has_value();
}

std::optional<std::string> BluezCentralBackend::name(const std::string& id) {
    return cache_.deviceName(id);
}

std::vector<std::string>
BluezCentralBackend::connectedPeripherals(const std::vector<std::string>& services) {
    std::vector<std::string> found;
    for (const auto& address : cache_.deviceAddresses()) {
        auto a = cache_.advertisement(address);
        // An empty list matches every device. The Connected flag is BlueZ's own, so devices
        // connected by other clients are found too.
        bool offers = services.empty() ||
                      std::any_of(a->serviceUuids.begin(), a->serviceUuids.end(),
                                  [&](const std::string& u) { return uuidInList(u, services); });
        if (cache_.deviceFlag(address, "Connected") && offers) {
            found.push_back(address);
        }
    }
    return found;
}

void BluezCentralBackend::discoverServices(const std::string& id,
                                           Completion<std::vector<Service>> done) {
    // BlueZ explores the services itself before it sets ServicesResolved, so the answer comes from
    // the cache and done runs before this method returns.
    done(cache_.services(id));
}

void BluezCentralBackend::discoverCharacteristics(const std::string&, const Service& service,
                                                  Completion<std::vector<Characteristic>> done) {
    done(cache_.characteristics(service.handle));
}

void BluezCentralBackend::write(const std::string&, const Characteristic& c, const Bytes& data,
                                WriteType type, Completion<void> done) {
    std::map<std::string, sdbus::Variant> options = {
        {"type",
         sdbus::Variant(std::string(type == WriteType::WithResponse ? "request" : "command"))}};
    auto sent = send([&] {
        proxy(c.handle)
            .callMethodAsync("WriteValue")
            .onInterface(kCharacteristic)
            .withArguments(data, options)
            .uponReplyInvoke([done](const sdbus::Error* e) {
                // done is called here once BlueZ replies, or below if the call could not be sent.
                done(e ? Result<void>(errorOf(*e)) : Result<void>());
            });
    });
    if (!sent) {
        done(sent);
    }
}

void BluezCentralBackend::read(const std::string&, const Characteristic& c,
                               Completion<Bytes> done) {
    std::map<std::string, sdbus::Variant> options;
    auto sent = send([&] {
        proxy(c.handle)
            .callMethodAsync("ReadValue")
            .onInterface(kCharacteristic)
            .withArguments(options)
            .uponReplyInvoke([done](const sdbus::Error* e, std::vector<uint8_t> value) {
                // The value counts only when there is no error.
                done(e ? Result<Bytes>(errorOf(*e)) : Result<Bytes>(std::move(value)));
            });
    });
    if (!sent) {
        done(sent.error());
    }
}

void BluezCentralBackend::setNotify(const std::string&, const Characteristic& c, bool enabled,
                                    Completion<void> done) {
    const std::string path = c.handle;
    auto sent = send([&] {
        proxy(path)
            .callMethodAsync(enabled ? "StartNotify" : "StopNotify")
            .onInterface(kCharacteristic)
            .uponReplyInvoke([this, path, enabled, done](const sdbus::Error* e) {
                if (e) {
                    done(errorOf(*e));
                    return;
                }
                {
                    std::lock_guard lock(mutex_);
                    if (enabled) {
                        // Recorded only after BlueZ has agreed, and before done runs, so a refused
                        // request leaves the set as it was.
                        notifying_.insert(path);
                    } else {
                        notifying_.erase(path);
                    }
                }
                done({});
            });
    });
    if (!sent) {
        done(sent);
    }
}

size_t BluezCentralBackend::maximumWriteLength(const std::string& id, WriteType type) {
    if (type == WriteType::WithResponse) {
        return kLongWriteLength;
    }
    auto mtu = cache_.mtu(id);
    // An MTU of 247 leaves 244 bytes for the data. The test for more than 3 keeps the unsigned
    // subtraction from wrapping around.
    return mtu && *mtu > 3 ? *mtu - 3u : kDefaultAttPayload;
}

} // namespace platform::bluetooth
