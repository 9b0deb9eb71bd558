/*
 * Lists paired Bluetooth printers through BlueZ and opens RFCOMM sockets to them. Each call to
 * connectedAccessories() asks for the managed objects again, filters them and gives the addresses
 * to the roster, which keeps known printers and reports changes. The roster calls back only for
 * addresses that need a new accessory object.
 */
#include "platform/accessory/RfcommAccessoryBackend.h"

#include "platform/accessory/RfcommLink.h"
#include "platform/accessory/Session.h"
#include "platform/foundation/Log.h"

#include <sdbus-c++/sdbus-c++.h>

#include <algorithm>

namespace platform::accessory {

namespace {

using Properties = std::map<std::string, sdbus::Variant>;
using Interfaces = std::map<std::string, Properties>;
using Objects = std::map<sdbus::ObjectPath, Interfaces>;

class RfcommPrinter final : public Accessory {
public:
    RfcommPrinter(AccessoryInfo info, std::string address)
        : Accessory(std::move(info)), address_(std::move(address)) {}

private:
    std::unique_ptr<Session> connectSession(const std::string& protocol) override {
        // A negative descriptor means no link; returning null lets openSession() free the
        // protocol.
        int fd = connectRfcomm(address_);
        if (fd < 0) {
            return nullptr;
        }
        // The session shares ownership of the printer, which therefore has to be held by a
        // shared_ptr, as make_shared below ensures.
        return std::make_unique<Session>(shared_from_this(), protocol, fd);
    }

    std::string address_;
};

// A property that is missing or has another type gives the fallback, so one odd device does not
// break the listing.
template <typename T> T property(const Properties& properties, const char* name, T fallback) {
    auto it = properties.find(name);
    if (it == properties.end()) {
        return fallback;
    }
    try {
        return it->second.get<T>();
    } catch (const sdbus::Error&) {
        return fallback;
    }
}

Objects managedObjects() {
    Objects objects;
    try {
        auto connection = sdbus::createSystemBusConnection();
        auto root = sdbus::createProxy(*connection, "org.bluez", "/");
        root->callMethod("GetManagedObjects")
            .onInterface("org.freedesktop.DBus.ObjectManager")
            .storeResultsTo(objects);
    } catch (const sdbus::Error& e) {
        platform::log("Bluetooth devices cannot be listed: " + e.getMessage());
    }
    return objects;
}

} // namespace

RfcommAccessoryBackend::RfcommAccessoryBackend(SerialPrinterIdentity identity)
    : identity_(std::move(identity)) {}

void RfcommAccessoryBackend::start(Changed changed) {
    roster_.start(std::move(changed));
}

std::vector<std::shared_ptr<Accessory>> RfcommAccessoryBackend::connectedAccessories() {
    std::vector<std::string> addresses;
    std::map<std::string, Properties> printers;
    for (const auto& [path, interfaces] : managedObjects()) {
        auto device = interfaces.find("org.bluez.Device1");
        if (device == interfaces.end()) {
            continue;
        }
        const Properties& p = device->second;
        auto uuids = property(p, "UUIDs", std::vector<std::string>{});
        bool serial = std::find(uuids.begin(), uuids.end(), serialPortProfileUuid) != uuids.end();
        std::string address = property(p, "Address", std::string());
        // Paired is enough; whether the device is connected at the moment is not asked.
        if (property(p, "Paired", false) && serial && !address.empty()) {
            addresses.push_back(address);
            printers[address] = p;
        }
    }
    // Runs under the roster's lock, so it must not call the roster itself.
    return roster_.update(addresses, [&](const std::string& address) {
        const Properties& p = printers[address];
        AccessoryInfo info;
        // The alias comes first, then the device name, then the bare address.
        info.name = property(p, "Alias", property(p, "Name", address));
        info.manufacturer = identity_.manufacturer;
        info.modelNumber = property(p, "Name", info.name);
        info.serialNumber = address;
        // 00:11:22:33:44:55 becomes 001122334455 here, while the printer keeps the form with
        // colons for connecting.
        std::erase(info.serialNumber, ':');
        info.protocolStrings = {identity_.protocol};
        return std::make_shared<RfcommPrinter>(std::move(info), address);
    });
}

} // namespace platform::accessory
