#pragma once

#include "platform/bluetooth/BluetoothTypes.h"

#include <sdbus-c++/sdbus-c++.h>

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace platform::bluetooth {

// BlueZ's objects (adapters, devices, GATT services and characteristics) as the object manager
// and property signals describe them, and their translation into the central's terms. A device
// is named by its address. Safe from any thread: values are copied out of the D-Bus messages
// on arrival, as a message must not be read from two threads.
class BluezObjectCache {
public:
    using Properties = std::map<std::string, sdbus::Variant>;
    using Interfaces = std::map<std::string, Properties>;
    // Object paths are kept as text, manufacturer data as company → bytes.
    using Value = std::variant<bool, int64_t, std::string, std::vector<std::string>, Bytes,
                               std::map<uint16_t, Bytes>>;
    using Values = std::map<std::string, Value>;

    void add(const std::string& path, const Interfaces& interfaces);
    void remove(const std::string& path, const std::vector<std::string>& interfaces);
    void update(const std::string& path, const std::string& interface, const Properties& changed,
                const std::vector<std::string>& invalidated);

    std::optional<std::string> adapterPath() const;
    bool adapterPowered() const;
    std::optional<std::string> devicePath(const std::string& address) const;
    std::optional<std::string> deviceAddress(const std::string& path) const;
    // The device that owns a GATT object path (".../dev_AA_BB/service0010/char0011").
    std::optional<std::string> owningDeviceAddress(const std::string& path) const;
    std::optional<std::string> deviceName(const std::string& address) const;
    bool deviceFlag(const std::string& address, const std::string& property) const;
    std::vector<std::string> deviceAddresses() const;
    std::optional<Advertisement> advertisement(const std::string& address) const;
    std::vector<Service> services(const std::string& address) const;
    std::vector<Characteristic> characteristics(const std::string& servicePath) const;
    std::optional<Characteristic> characteristic(const std::string& path) const;
    // The ATT MTU BlueZ negotiated with the device, when it tells.
    std::optional<uint16_t> mtu(const std::string& address) const;

private:
    static std::optional<Value> plain(const sdbus::Variant& v);
    template <typename T>
    std::optional<T> property(const std::string& path, const std::string& interface,
                              const std::string& name) const;
    Characteristic characteristicAt(const std::string& path, const Values& p) const;

    mutable std::mutex mutex_;
    std::map<std::string, std::map<std::string, Values>> objects_;
};

} // namespace platform::bluetooth
