/*
 * Turns a port name and a settings text into an interface, a device type and a command set. The
 * name's prefix is matched first and is the one thing that can fail; unknown settings tokens are
 * passed over and leave the defaults. Comparisons go through upperCased, so letter case does not
 * matter.
 */
#include "printer-port/PortParameters.h"

#include "platform/foundation/Log.h"

#include <algorithm>
#include <cctype>

namespace printerport {

std::string upperCased(std::string text) {
    // The unsigned char parameter matters: toupper is undefined for the negative values a plain
    // char can hold.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::toupper(c)); });
    return text;
}

bool equalsIgnoringCase(const std::string& a, const std::string& b) {
    return upperCased(a) == upperCased(b);
}

namespace {

std::string trimmed(const std::string& text) {
    size_t from = text.find_first_not_of(" \t\r\n");
    if (from == std::string::npos) {
        return "";
    }
    size_t to = text.find_last_not_of(" \t\r\n");
    return text.substr(from, to - from + 1);
}

} // namespace

bool containsIgnoringCase(const std::string& text, const std::string& what) {
    return upperCased(text).find(upperCased(what)) != std::string::npos;
}

std::optional<PortParameters> parsePortParameters(const std::optional<std::string>& portName,
                                                  const std::string& portSettings) {
    PortParameters p;
    if (portName) {
        static const std::pair<const char*, int32_t> prefixes[] = {
            {"BT:", InterfaceBluetooth},
            {"USB:", InterfaceUSB},
            {"TCP:", InterfaceTCP},
            {"BLE:", InterfaceBluetoothLE},
        };
        std::string name = upperCased(*portName);
        // rfind from position 0 tests only the start of the name, so "ble:x" matches "BLE:" but
        // "xBLE:" does not.
        auto match = std::find_if(std::begin(prefixes), std::end(prefixes),
                                  [&](const auto& e) { return name.rfind(e.first, 0) == 0; });
        if (match == std::end(prefixes)) {
            platform::log("Unsupported Interface");
            return std::nullopt;
        }
        p.interfaceType = match->second;
    }
    // MINI counts even inside a longer word, and it settles both values before any token is read.
    if (containsIgnoringCase(portSettings, "MINI")) {
        p.deviceType = 2;
        p.emulation = 2;
        return p;
    }
    size_t from = 0;
    while (from <= portSettings.size()) {
        size_t to = portSettings.find_first_of("|;,", from);
        // Without a further separator the length exceeds the text and substr takes the rest.
        // "Portable; escpos" yields PORTABLE and ESCPOS, so both values become 2.
        std::string token = upperCased(trimmed(portSettings.substr(from, to - from)));
        if (token == "PORTABLE") {
            p.deviceType = 2;
        } else if (token == "ESCPOS") {
            p.emulation = 2;
        }
        if (to == std::string::npos) {
            break;
        }
        from = to + 1;
    }
    return p;
}

} // namespace printerport
