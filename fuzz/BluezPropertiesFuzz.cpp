// What BlueZ reports over D-Bus about adapters, devices, services and characteristics: property
// values of any type under any name, on any object path, added and changed in any order. Each
// record of the input is one value: object, interface, name and type bytes, then a length byte
// and that many bytes of value.

#include "fuzz/FuzzInput.h"
#include "platform/bluetooth/BluezInterfaces.h"
#include "platform/bluetooth/BluezObjectCache.h"

#include <array>
#include <cctype>

namespace {

using platform::bluetooth::BluezObjectCache;
namespace bluez = platform::bluetooth::bluez;

// Turns the fuzzer's bytes into a run of property records and feeds them to one object cache,
// which is queried after each record. A reader hands out bytes in order, the value builder uses
// them to choose a D-Bus type and fill it, and the entry point either adds the result as a new
// object's property or applies it as a change. Nothing compares the answers: a run passes if every
// call returns normally.
constexpr std::array<const char*, 5> kPaths = {"/org/bluez/hci0", "/org/bluez/hci0/dev_AA",
                                               "/org/bluez/hci0/dev_AA/service0010",
                                               "/org/bluez/hci0/dev_AA/service0010/char0011", "/"};
constexpr std::array<const char*, 4> kInterfaces = {bluez::kAdapter, bluez::kDevice,
                                                    bluez::kService, bluez::kCharacteristic};
// Names are drawn independently of interface and value type, so "MTU" can land on the adapter
// holding a list of strings.
constexpr std::array<const char*, 13> kNames = {
    "Powered", "Address", "Name",  "RSSI",    "UUIDs", "ManufacturerData", "Connected",
    "UUID",    "Device",  "Flags", "Service", "MTU",   "ServicesResolved"};

// Borrows the input, which must outlive it. Reads move forward only, so the order of calls decides
// what each byte means.
class Reader {
public:
    Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool done() const { return at_ >= size_; }
    // Past the end this yields 0 instead of failing, so a record cut short is still completed,
    // with zeros.
    uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    std::string text() {
        size_t length = std::min<size_t>(byte(), size_ - at_);
        std::string t(reinterpret_cast<const char*>(data_ + at_), length);
        at_ += length;
        return t;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

std::string validUtf8(std::string text) {
    // D-Bus strings are UTF-8 by the bus's own rules; anything else never reaches us.
    for (char& c : text) {
        if (static_cast<unsigned char>(c) >= 0x80 || c == '\0') {
            c = '?';
        }
    }
    return text;
}

sdbus::Variant value(Reader& in) {
    // Byte 255 gives 255 % 9 = 3, a string; remainder 8 falls to the default.
    switch (in.byte() % 9) {
    case 0:
        return sdbus::Variant(bool(in.byte() & 1));
    case 1:
        return sdbus::Variant(static_cast<int16_t>(in.byte() << 8 | in.byte()));
    case 2:
        return sdbus::Variant(static_cast<uint16_t>(in.byte() << 8 | in.byte()));
    case 3:
        return sdbus::Variant(std::string(validUtf8(in.text())));
    case 4:
        return sdbus::Variant(sdbus::ObjectPath(kPaths[in.byte() % kPaths.size()]));
    case 5: {
        std::vector<std::string> list;
        for (uint8_t n = in.byte() % 4; n > 0; --n) {
            list.push_back(validUtf8(in.text()));
        }
        return sdbus::Variant(list);
    }
    case 6: {
        // Byte arrays carry no text rule, so these bytes skip validUtf8.
        std::string bytes = in.text();
        return sdbus::Variant(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    }
    case 7: {
        std::map<uint16_t, sdbus::Variant> data;
        for (uint8_t n = in.byte() % 3; n > 0; --n) {
            uint16_t company = static_cast<uint16_t>(in.byte() << 8 | in.byte());
            std::string bytes = in.text();
            // A repeated key overwrites the earlier entry, so the map may end up smaller than the
            // count drawn.
            data[company] = sdbus::Variant(std::vector<uint8_t>(bytes.begin(), bytes.end()));
        }
        return sdbus::Variant(data);
    }
    default:
        return sdbus::Variant(static_cast<int32_t>(in.byte()));
    }
}

// Object paths come checked by the bus: "/" and then letters, digits, "_" and "/".
std::string objectPath(std::string text) {
    // "dev-1" becomes "/dev_1". The cast matters because isalnum is undefined for negative char
    // values.
    for (char& c : text) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '/') {
            c = '_';
        }
    }
    return "/" + text;
}

void readEverything(const BluezObjectCache& cache, const std::string& path) {
    cache.adapterPowered();
    cache.owningDeviceAddress(path);
    cache.characteristic(path);
    cache.characteristics(path);
    for (const auto& address : cache.deviceAddresses()) {
        cache.deviceName(address);
        cache.deviceFlag(address, "Connected");
        cache.advertisement(address);
        cache.services(address);
        cache.mtu(address);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::silenceLog();
    BluezObjectCache cache;
    Reader in(data, size);
    while (!in.done()) {
        uint8_t pathByte = in.byte();
        // Values 0 to 239 share the five fixed paths evenly, 48 each, so records often meet on the
        // same object; the other 16 spell out a path of their own.
        std::string path =
            pathByte < 0xF0 ? kPaths[pathByte % kPaths.size()] : objectPath(in.text());
        std::string interface = kInterfaces[in.byte() % kInterfaces.size()];
        std::string name = kNames[in.byte() % kNames.size()];
        if (in.byte() % 2 == 0) {
            cache.add(path, {{interface, {{name, value(in)}}}});
        } else {
            cache.update(path, interface, {{name, value(in)}}, {in.text()});
        }
        // Querying inside the loop also covers the half-built states between records.
        readEverything(cache, path);
    }
    return 0;
}
