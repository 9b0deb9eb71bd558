/*
 * Keeps a map from object path to interface name to property values, written by add(), remove()
 * and update() and read by the queries. Incoming variants pass through plain() first, so readers
 * must ask for the type that plain() stores. Queries about a device turn its address into an
 * object path with devicePath(), a linear search; services and characteristics are then matched by
 * their "Device" and "Service" properties. The mutex is not recursive, so a method that holds it
 * may call only helpers that take no lock. Queries made of several locking calls can see the map
 * change between them.
 */
#include "platform/bluetooth/BluezObjectCache.h"

#include "platform/bluetooth/BluezInterfaces.h"

namespace platform::bluetooth {

namespace {
using namespace bluez;

// Flags outside the table are skipped rather than refused: {"read", "notify", "authorize"} gives
// Read | Notify.
uint32_t propertyBits(const std::vector<std::string>& flags) {
    static const std::map<std::string, uint32_t> bits = {
        {"broadcast", Broadcast},
        {"read", Read},
        {"write-without-response", WriteWithoutResponse},
        {"write", Write},
        {"notify", Notify},
        {"indicate", Indicate},
    };
    uint32_t result = 0;
    for (const auto& f : flags) {
        if (auto it = bits.find(f); it != bits.end()) {
            result |= it->second;
        }
    }
    return result;
}

// An absent property and one of another type both give nullopt. The type must be the exact
// alternative stored, so integers are asked for as int64_t. It takes no lock, which lets callers
// use it while they hold mutex_.
template <typename T>
std::optional<T> valueOf(const BluezObjectCache::Values& p, const std::string& name) {
    auto it = p.find(name);
    if (it == p.end() || !std::holds_alternative<T>(it->second)) {
        return std::nullopt;
    }
    return std::get<T>(it->second);
}
} // namespace

// Tries one D-Bus type after another; a type not listed here, such as uint32_t, gives nullopt and
// add() and update() then leave that property out.
std::optional<BluezObjectCache::Value> BluezObjectCache::plain(const sdbus::Variant& v) {
    if (v.containsValueOfType<bool>()) {
        return v.get<bool>();
    }
    // Both 16-bit types widen to int64_t, so a signed RSSI of -60 and an unsigned MTU of 517 are
    // read through the same alternative.
    if (v.containsValueOfType<int16_t>()) {
        return int64_t(v.get<int16_t>());
    }
    if (v.containsValueOfType<uint16_t>()) {
        return int64_t(v.get<uint16_t>());
    }
    // An object path has its own D-Bus signature, so the string test below would not match it. As
    // text it can be compared with the keys of objects_, which services() and characteristics()
    // rely on.
    if (v.containsValueOfType<sdbus::ObjectPath>()) {
        return std::string(v.get<sdbus::ObjectPath>());
    }
    if (v.containsValueOfType<std::string>()) {
        return v.get<std::string>();
    }
    if (v.containsValueOfType<std::vector<std::string>>()) {
        return v.get<std::vector<std::string>>();
    }
    if (v.containsValueOfType<std::vector<uint8_t>>()) {
        return v.get<std::vector<uint8_t>>();
    }
    if (v.containsValueOfType<std::map<uint16_t, sdbus::Variant>>()) {
        std::map<uint16_t, Bytes> data;
        for (const auto& [company, bytes] : v.get<std::map<uint16_t, sdbus::Variant>>()) {
            // An entry whose payload is not a byte array is dropped alone; the map may end up
            // empty and is stored all the same.
            if (bytes.containsValueOfType<std::vector<uint8_t>>()) {
                data[company] = bytes.get<std::vector<uint8_t>>();
            }
        }
        return data;
    }
    return std::nullopt;
}

// Merges into what is known: properties that the message does not mention keep their values.
void BluezObjectCache::add(const std::string& path, const Interfaces& interfaces) {
    std::lock_guard lock(mutex_);
    for (const auto& [name, props] : interfaces) {
        // The subscripts create the entry even when the interface has no properties, since its
        // mere presence counts, as in adapterPath().
        auto& stored = objects_[path][name];
        for (const auto& [key, value] : props) {
            if (auto v = plain(value)) {
                stored[key] = *v;
            }
        }
    }
}

// Takes away the named interfaces only; the object itself goes with its last one. An unknown path
// changes nothing.
void BluezObjectCache::remove(const std::string& path, const std::vector<std::string>& interfaces) {
    std::lock_guard lock(mutex_);
    auto it = objects_.find(path);
    if (it == objects_.end()) {
        return;
    }
    for (const auto& name : interfaces) {
        it->second.erase(name);
    }
    if (it->second.empty()) {
        objects_.erase(it);
    }
}

void BluezObjectCache::update(const std::string& path, const std::string& interface,
                              const Properties& changed,
                              const std::vector<std::string>& invalidated) {
    std::lock_guard lock(mutex_);
    auto& props = objects_[path][interface];
    for (const auto& [key, value] : changed) {
        if (auto v = plain(value)) {
            props[key] = *v;
        }
    }
    // Invalidated properties come by name without a new value. Erasing them makes readers see
    // "absent" instead of a stale value, and a key named in both lists ends up absent.
    for (const auto& key : invalidated) {
        props.erase(key);
    }
}

// Locks for itself, so it must not be called with mutex_ held. The result is a copy and stays
// valid after later updates.
template <typename T>
std::optional<T> BluezObjectCache::property(const std::string& path, const std::string& interface,
                                            const std::string& name) const {
    std::lock_guard lock(mutex_);
    auto object = objects_.find(path);
    if (object == objects_.end()) {
        return std::nullopt;
    }
    auto props = object->second.find(interface);
    return props == object->second.end() ? std::nullopt : valueOf<T>(props->second, name);
}

// The map is sorted by path, so with several adapters the first in text order wins: ".../hci0"
// before ".../hci1".
std::optional<std::string> BluezObjectCache::adapterPath() const {
    std::lock_guard lock(mutex_);
    for (const auto& [path, interfaces] : objects_) {
        if (interfaces.count(kAdapter)) {
            return path;
        }
    }
    return std::nullopt;
}

// The path and the property are read under separate locks; an adapter removed in between simply
// counts as not powered.
bool BluezObjectCache::adapterPowered() const {
    auto adapter = adapterPath();
    return adapter && property<bool>(*adapter, kAdapter, "Powered").value_or(false);
}

// The match is exact, including letter case. A device without an "Address" yields nullopt, which
// equals no string, so it is passed over.
std::optional<std::string> BluezObjectCache::devicePath(const std::string& address) const {
    std::lock_guard lock(mutex_);
    for (const auto& [path, interfaces] : objects_) {
        auto device = interfaces.find(kDevice);
        if (device != interfaces.end() &&
            valueOf<std::string>(device->second, "Address") == address) {
            return path;
        }
    }
    return std::nullopt;
}

std::optional<std::string> BluezObjectCache::deviceAddress(const std::string& path) const {
    return property<std::string>(path, kDevice, "Address");
}

// Cuts one path segment per round until an object with a device address turns up:
// ".../dev_AA_BB/service0010/char0011", then ".../dev_AA_BB/service0010", then ".../dev_AA_BB". At
// the top, "/org" becomes empty and ends the search.
std::optional<std::string> BluezObjectCache::owningDeviceAddress(const std::string& path) const {
    for (std::string p = path; !p.empty(); p = p.substr(0, p.rfind('/'))) {
        if (auto address = deviceAddress(p)) {
            return address;
        }
    }
    return std::nullopt;
}

std::optional<std::string> BluezObjectCache::deviceName(const std::string& address) const {
    auto path = devicePath(address);
    return path ? property<std::string>(*path, kDevice, "Name") : std::nullopt;
}

// An unknown device, a missing property and a property that is not a bool all read as false.
bool BluezObjectCache::deviceFlag(const std::string& address, const std::string& name) const {
    auto path = devicePath(address);
    return path && property<bool>(*path, kDevice, name).value_or(false);
}

std::vector<std::string> BluezObjectCache::deviceAddresses() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> addresses;
    for (const auto& [path, interfaces] : objects_) {
        auto device = interfaces.find(kDevice);
        if (device == interfaces.end()) {
            continue;
        }
        if (auto address = valueOf<std::string>(device->second, "Address")) {
            addresses.push_back(*address);
        }
    }
    return addresses;
}

// Built from the stored properties, not from a single radio packet. Each property is read under
// its own lock, so an update in between can mix older and newer values.
std::optional<Advertisement> BluezObjectCache::advertisement(const std::string& address) const {
    auto path = devicePath(address);
    if (!path) {
        return std::nullopt;
    }
    Advertisement a;
    a.identifier = address;
    a.name = property<std::string>(*path, kDevice, "Name");
    // 127 is reported when no RSSI is stored, for instance after it was invalidated.
    a.rssi = static_cast<int>(property<int64_t>(*path, kDevice, "RSSI").value_or(127));
    for (const auto& uuid : property<std::vector<std::string>>(*path, kDevice, "UUIDs")
                                .value_or(std::vector<std::string>{})) {
        a.serviceUuids.push_back(canonicalUuid(uuid));
    }
    auto maker = property<std::map<uint16_t, Bytes>>(*path, kDevice, "ManufacturerData");
    if (maker && !maker->empty()) {
        // Puts the company number back in front of its data, low byte first: company 0x1234 with
        // {0xAA} becomes {0x34, 0x12, 0xAA}. With several companies only the lowest number is
        // used, as the map is sorted.
        uint16_t company = maker->begin()->first;
        a.manufacturerData = {static_cast<uint8_t>(company & 0xFF),
                              static_cast<uint8_t>(company >> 8)};
        const Bytes& data = maker->begin()->second;
        a.manufacturerData.insert(a.manufacturerData.end(), data.begin(), data.end());
    }
    return a;
}

std::vector<Service> BluezObjectCache::services(const std::string& address) const {
    // Must come before the lock, because devicePath() takes the same mutex. An unknown address
    // leaves this empty and the result is an empty list.
    auto device = devicePath(address);
    std::lock_guard lock(mutex_);
    std::vector<Service> found;
    for (const auto& [path, interfaces] : objects_) {
        auto service = interfaces.find(kService);
        if (device && service != interfaces.end() &&
            valueOf<std::string>(service->second, "Device") == *device) {
            found.push_back(
                {canonicalUuid(valueOf<std::string>(service->second, "UUID").value_or("")), path});
        }
    }
    return found;
}

// Called with mutex_ held, so it takes no lock. The object path becomes the handle, by which
// characteristic() and mtu() find the object again; missing flags give 0.
Characteristic BluezObjectCache::characteristicAt(const std::string& path, const Values& p) const {
    return {
        canonicalUuid(valueOf<std::string>(p, "UUID").value_or("")), path,
        valueOf<std::string>(p, "Service").value_or(""),
        propertyBits(
            valueOf<std::vector<std::string>>(p, "Flags").value_or(std::vector<std::string>{}))};
}

std::vector<Characteristic>
BluezObjectCache::characteristics(const std::string& servicePath) const {
    std::lock_guard lock(mutex_);
    std::vector<Characteristic> found;
    for (const auto& [path, interfaces] : objects_) {
        auto c = interfaces.find(kCharacteristic);
        if (c != interfaces.end() && valueOf<std::string>(c->second, "Service") == servicePath) {
            found.push_back(characteristicAt(path, c->second));
        }
    }
    return found;
}

std::optional<Characteristic> BluezObjectCache::characteristic(const std::string& path) const {
    std::lock_guard lock(mutex_);
    auto object = objects_.find(path);
    if (object == objects_.end()) {
        return std::nullopt;
    }
    auto c = object->second.find(kCharacteristic);
    if (c == object->second.end()) {
        return std::nullopt;
    }
    return characteristicAt(path, c->second);
}

// The MTU belongs to the link, yet it is stored on characteristics, so the first one that has it
// answers for the whole device. No lock is held here, since each of the three calls takes it.
std::optional<uint16_t> BluezObjectCache::mtu(const std::string& address) const {
    for (const auto& service : services(address)) {
        for (const auto& c : characteristics(service.handle)) {
            if (auto value = property<int64_t>(c.handle, kCharacteristic, "MTU")) {
                return static_cast<uint16_t>(*value);
            }
        }
    }
    return std::nullopt;
}

} // namespace platform::bluetooth
