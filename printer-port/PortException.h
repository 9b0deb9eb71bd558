#pragma once

#include <stdexcept>
#include <string>

namespace printerport {

// The port layer's failure inside a port operation. It never leaves the layer: the error forms
// of SMPort turn it into a platform::Error.
class PortException : public std::runtime_error {
public:
    explicit PortException(const std::string& reason) : std::runtime_error(reason) {}
    static const char* name() { return "PortException"; }
    std::string reason() const { return what(); }
};

} // namespace printerport
