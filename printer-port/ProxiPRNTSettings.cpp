/*
 * Converts the settings map to JSON text and back, using the same key constants in both
 * directions. Optional values and an unnamed device type are left out when writing, and reading
 * turns a missing key back into the entry's default. Reading is strict about the structure, where
 * one wrong member rejects the whole text, but lenient about single fields.
 */
#include "printer-port/ProxiPRNTSettings.h"

#include <nlohmann/json.hpp>

namespace printerport {

namespace {

constexpr const char* kDeviceType = "Device Type";
constexpr const char* kWithDrawer = "With Drawer";
constexpr const char* kNickName = "Nick Name";
constexpr const char* kMacAddress = "MAC Address";
constexpr const char* kPortSettings = "Port Settings";
constexpr const char* kThreshold = "Threshold RSSI";

// None for a type without a text, so the key is omitted and deserializing yields ProxiDeviceNone.
std::optional<std::string> deviceTypeText(int32_t type) {
    if (type == ProxiPrinter) {
        return "Printer";
    }
    if (type == ProxiDKAirCash) {
        return "DK-AirCash";
    }
    return std::nullopt;
}

// A value that is not a string equals neither text and so also becomes ProxiDeviceNone.
int32_t deviceTypeOf(const nlohmann::json& text) {
    if (text == "Printer") {
        return ProxiPrinter;
    }
    return text == "DK-AirCash" ? ProxiDKAirCash : ProxiDeviceNone;
}

// Leaves the field untouched when the key is missing or its value has another JSON type: a
// threshold of -60.5 or "-60" is no integer, so thresholdRSSI stays empty.
template <typename T> void readInto(const nlohmann::json& member, const char* key, T& field) {
    auto it = member.find(key);
    if (it == member.end()) {
        return;
    }
    if constexpr (std::is_same_v<T, bool>) {
        if (it->is_boolean()) {
            field = it->template get<bool>();
        }
    } else if constexpr (std::is_same_v<T, std::optional<int>>) {
        if (it->is_number_integer()) {
            field = it->template get<int>();
        }
    } else if (it->is_string()) {
        field = it->template get<std::string>();
    }
}

} // namespace

std::string serializeProxiSettings(const ProxiPRNTSettings& settings) {
    nlohmann::json all = nlohmann::json::object();
    for (const auto& [portName, entry] : settings) {
        nlohmann::json member = {{kWithDrawer, entry.withDrawer},
                                 {kNickName, entry.nickName},
                                 {kMacAddress, entry.macAddress}};
        if (auto type = deviceTypeText(entry.deviceType)) {
            member[kDeviceType] = *type;
        }
        if (entry.portSettings) {
            member[kPortSettings] = *entry.portSettings;
        }
        if (entry.thresholdRSSI) {
            member[kThreshold] = *entry.thresholdRSSI;
        }
        all[portName] = member;
    }
    // The strings must be valid UTF-8, since dump throws on other bytes.
    return all.dump(2);
}

std::optional<ProxiPRNTSettings> deserializeProxiSettings(const std::string& text) {
    // The false turns off parse exceptions; malformed text gives a discarded value, which the
    // is_object test rejects.
    nlohmann::json all = nlohmann::json::parse(text, nullptr, false);
    if (!all.is_object()) {
        return std::nullopt;
    }
    ProxiPRNTSettings settings;
    for (const auto& [portName, member] : all.items()) {
        if (!member.is_object()) {
            // Entries already read are given up as well. An empty object, by contrast, is valid
            // and gives an empty map.
            return std::nullopt;
        }
        ProxiPRNTEntry entry;
        if (auto it = member.find(kDeviceType); it != member.end()) {
            entry.deviceType = deviceTypeOf(*it);
        }
        readInto(member, kWithDrawer, entry.withDrawer);
        readInto(member, kNickName, entry.nickName);
        readInto(member, kMacAddress, entry.macAddress);
        readInto(member, kPortSettings, entry.portSettings);
        readInto(member, kThreshold, entry.thresholdRSSI);
        settings[portName] = entry;
    }
    return settings;
}

} // namespace printerport
