/*
 * Declares a Bluetooth LE central that mirrors BlueZ's objects in a cache and answers lookups from
 * it, while requests go out as asynchronous D-Bus calls. start has to come before the other calls,
 * since it opens the connection and sets the events they use. Events can arrive on the bus thread
 * as well as on the caller's.
 */
#pragma once

#include "platform/bluetooth/BluezObjectCache.h"
#include "platform/bluetooth/CentralBackend.h"
#include "platform/dispatch/SerialQueue.h"

#include <sdbus-c++/sdbus-c++.h>

#include <map>
#include <memory>
#include <mutex>
#include <set>

namespace platform::bluetooth {

// The central over BlueZ's D-Bus interface on the system bus (DBUS_SYSTEM_BUS_ADDRESS picks
// another bus): the first adapter scans and connects; devices are named by their address.
class BluezCentralBackend final : public CentralBackend {
public:
    BluezCentralBackend();
    ~BluezCentralBackend() override;

    void start(Events events) override;
    void startScan(const std::vector<std::string>& services) override;
    void stopScan() override;
    void connect(const std::string& id) override;
    void cancelConnection(const std::string& id) override;
    bool knows(const std::string& id) override;
    std::optional<std::string> name(const std::string& id) override;
    std::vector<std::string>
    connectedPeripherals(const std::vector<std::string>& services) override;
    void discoverServices(const std::string& id, Completion<std::vector<Service>> done) override;
    void discoverCharacteristics(const std::string& id, const Service& service,
                                 Completion<std::vector<Characteristic>> done) override;
    void write(const std::string& id, const Characteristic& c, const Bytes& data, WriteType type,
               Completion<void> done) override;
    void read(const std::string& id, const Characteristic& c, Completion<Bytes> done) override;
    void setNotify(const std::string& id, const Characteristic& c, bool enabled,
                   Completion<void> done) override;
    size_t maximumWriteLength(const std::string& id, WriteType type) override;

private:
    // Locks mutex_, so it must not be called with that lock held.
    sdbus::IProxy& proxy(const std::string& path);
    void loadObjects();
    void onInterfacesAdded(const sdbus::ObjectPath& path,
                           const BluezObjectCache::Interfaces& added);
    void onPropertiesChanged(sdbus::Message& message);
    void onDeviceChanged(const std::string& path, const BluezObjectCache::Properties& changed);
    void reportDevice(const std::string& address);
    void requestConnect(const std::string& id);
    void connectReplied(const std::string& id, const sdbus::Error* error);
    // Does nothing unless the id is still pending.
    void finishConnect(const std::string& id);
    void reportState();

    Events events_;
    std::unique_ptr<SerialQueue> retries_;
    // Declared before root_, propertiesMatch_ and proxies_, which depend on it, so that it is
    // destroyed after them.
    std::unique_ptr<sdbus::IConnection> connection_;
    std::unique_ptr<sdbus::IProxy> root_;
    sdbus::Slot propertiesMatch_;
    BluezObjectCache cache_;

    // Guards the fields below. It is not recursive, so it is released before events or completions
    // run, as these may call back in.
    std::mutex mutex_;
    std::map<std::string, std::unique_ptr<sdbus::IProxy>> proxies_;
    bool scanning_ = false;
    std::vector<std::string> scanServices_;
    // Device addresses asked for but not yet connected; finishConnect moves them to connected_.
    std::set<std::string> pending_;
    std::set<std::string> connected_;
    // Object paths of characteristics, not device addresses.
    std::set<std::string> notifying_;
    std::optional<bool> reportedPowered_;
};

} // namespace platform::bluetooth
