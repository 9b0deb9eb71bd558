#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace printerport {

enum ProxiDeviceType : int32_t { ProxiDeviceNone = 0, ProxiPrinter = 1, ProxiDKAirCash = 3 };

// One registered printer or DK-AirCash unit with the dongle that marks it.
struct ProxiPRNTEntry {
    int32_t deviceType = ProxiDeviceNone;
    bool withDrawer = false;
    std::string nickName;
    std::string macAddress;
    std::optional<std::string> portSettings;
    std::optional<int> thresholdRSSI;

    bool operator==(const ProxiPRNTEntry&) const = default;
};

// Keyed by port name.
using ProxiPRNTSettings = std::map<std::string, ProxiPRNTEntry>;

// The saved form: an indented JSON object with one member per port name; "Device Type" is
// "Printer" or "DK-AirCash" there.
std::string serializeProxiSettings(const ProxiPRNTSettings& settings);
// None when the text is no JSON object of objects.
std::optional<ProxiPRNTSettings> deserializeProxiSettings(const std::string& text);

} // namespace printerport
