/*
 * Builds a hash and a printable text from the three strings that equality also compares.
 */
#include "printer-port/PortInfo.h"

#include <cstdio>
#include <functional>

namespace printerport {

size_t PortInfo::hash() const {
    std::hash<std::string> h;
    // XOR ignores order, so equal port name and MAC texts cancel out.
    return h(portName_) ^ h(macAddress_) ^ h(modelName_);
}

std::string PortInfo::description() const {
    char address[32];
    std::snprintf(address, sizeof address, "%p", static_cast<const void*>(this));
    return std::string(address) + "\n    portName = " + portName_ +
           "\n    macAddress = " + macAddress_ + "\n    modelName = " + modelName_ + "\n";
}

} // namespace printerport
