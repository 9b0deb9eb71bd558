#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace printerport {

enum InterfaceType : int32_t {
    InterfaceNone = 0,
    InterfaceBluetooth = 1,
    InterfaceBluetoothLE = 2,
    InterfaceTCP = 3,
    InterfaceUSB = 4,
};

struct PortParameters {
    int32_t interfaceType = InterfaceNone;
    int32_t deviceType = 1; // 1 standard printer, 2 portable printer
    int32_t emulation = 1;  // 1 onyx command set, 2 ESC/POS
};

// Interface from the port name's prefix, device type and command set from the settings; none
// (with the log line "Unsupported Interface") for an unknown prefix.
std::optional<PortParameters> parsePortParameters(const std::optional<std::string>& portName,
                                                  const std::string& portSettings);

std::string upperCased(std::string text);
bool equalsIgnoringCase(const std::string& a, const std::string& b);

// Case-insensitive containment, as the settings tokens are compared.
bool containsIgnoringCase(const std::string& text, const std::string& what);

} // namespace printerport
