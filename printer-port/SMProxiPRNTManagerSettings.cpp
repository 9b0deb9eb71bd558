/*
 * Keeps the table of registered ports and their dongle addresses, keyed by port name. Both public
 * add operations build an entry and pass it to one checked store, which logs and throws
 * PortException on a refusal. Lookups, removal and replacement take the same lock, and saving
 * works on a copy of the table. Loading parses first and then replaces the whole table.
 */
#include "printer-port/PortException.h"
#include "printer-port/SMProxiPRNTManager.h"

#include "platform/foundation/Log.h"

namespace printerport {

namespace {

// Log lines and exception reasons of the checks, for printers and for DK-AirCash units.
struct Refusals {
    const char* missingLog;
    const char* missingReason;
    const char* addressReason;
};
constexpr Refusals kPrinter = {"portName or MACAddr is nil",
                               "portName or dongle MAC address is nil.",
                               "The specified dongle MAC address is already in use."};
constexpr Refusals kDKAirCash = {"portName or MACAddr is nil.", "portName or dongleMACAddr is nil.",
                                 "The specified dongleMACAddr is already in use."};

// Does not return: addSetting relies on the throw to stop before it uses a missing port name or
// overwrites an entry.
void refuse(const std::string& logLine, const char* reason) {
    platform::log(logLine);
    throw PortException(reason);
}

} // namespace

// Replaces the table as a whole, without the duplicate checks that addSetting makes.
void SMProxiPRNTManager::setSettings(ProxiPRNTSettings settings) {
    std::lock_guard lock(settingsLock_);
    mutableSettings_ = std::move(settings);
}

ProxiPRNTSettings SMProxiPRNTManager::getSettings() const {
    std::lock_guard lock(settingsLock_);
    // Returns a copy, so changes made by the caller don't reach the table until they are set
    // again.
    return mutableSettings_;
}

void SMProxiPRNTManager::addSettingForPrinterPortName(
    const std::optional<std::string>& portName, const std::optional<std::string>& portSettings,
    bool withDrawer, const std::optional<std::string>& dongleMACAddr,
    std::optional<int> rssiThreshold, const std::string& nickName) {
    // A missing address is stored as "" in the entry, so the separate flag is what tells it from
    // an address given as empty text.
    addSetting(portName,
               {ProxiPrinter, withDrawer, nickName, dongleMACAddr.value_or(""), portSettings,
                rssiThreshold},
               !dongleMACAddr.has_value());
}

void SMProxiPRNTManager::addSettingForDKAirCashPortName(
    const std::optional<std::string>& portName, const std::optional<std::string>& portSettings,
    const std::optional<std::string>& dongleMACAddr, std::optional<int> rssiThreshold,
    const std::string& nickName) {
    addSetting(
        portName,
        {ProxiDKAirCash, true, nickName, dongleMACAddr.value_or(""), portSettings, rssiThreshold},
        !dongleMACAddr.has_value());
}

// The checks and the store are one step under the settings lock.
void SMProxiPRNTManager::addSetting(const std::optional<std::string>& portName,
                                    const ProxiPRNTEntry& entry, bool addressMissing) {
    const Refusals& r = entry.deviceType == ProxiDKAirCash ? kDKAirCash : kPrinter;
    // A refusal throws with the lock held; the guard releases it as the exception leaves.
    std::lock_guard lock(settingsLock_);
    if (!portName || addressMissing) {
        refuse(r.missingLog, r.missingReason);
    }
    if (mutableSettings_.count(*portName)) {
        refuse("portName " + *portName + " is already exists.",
               "The specified portName is already in use.");
    }
    // The table is keyed by name, so finding an address takes a walk through the entries. It
    // covers both device types: a printer and a DK-AirCash unit can't share an address.
    for (const auto& [name, existing] : mutableSettings_) {
        if (existing.macAddress == entry.macAddress) {
            refuse("Given MAC address is already exist.", r.addressReason);
        }
    }
    mutableSettings_[*portName] = entry;
}

void SMProxiPRNTManager::removeSettingWithPortName(const std::optional<std::string>& portName) {
    if (!portName) {
        return;
    }
    std::lock_guard lock(settingsLock_);
    // Erasing a name that isn't registered does nothing.
    mutableSettings_.erase(*portName);
}

std::optional<std::string>
SMProxiPRNTManager::getPortNameFromMACAddr(const std::string& mac) const {
    // Takes the settings lock, which isn't recursive, so a caller must not already hold it. The
    // address must match exactly, including case.
    std::lock_guard lock(settingsLock_);
    for (const auto& [name, entry] : mutableSettings_) {
        if (entry.macAddress == mac) {
            return name;
        }
    }
    return std::nullopt;
}

std::optional<std::string> SMProxiPRNTManager::serializedSettings() const {
    // Works on the copy from getSettings, so the lock isn't held during serialization.
    return serializeProxiSettings(getSettings());
}

bool SMProxiPRNTManager::deserializeSettings(const std::string& bytes) {
    auto settings = deserializeProxiSettings(bytes);
    // Bytes that can't be parsed leave the current table as it was.
    if (!settings) {
        return false;
    }
    setSettings(std::move(*settings));
    return true;
}

} // namespace printerport
