#pragma once

#include <cstddef>
#include <string>

namespace printerport {

// One printer a search found: the name to open it with, its MAC text ("" when unknown) and its
// model.
class PortInfo {
public:
    PortInfo(std::string portName, std::string macAddress, std::string modelName)
        : portName_(std::move(portName)), macAddress_(std::move(macAddress)),
          modelName_(std::move(modelName)) {}

    const std::string& portName() const { return portName_; }
    const std::string& macAddress() const { return macAddress_; }
    const std::string& modelName() const { return modelName_; }

    bool operator==(const PortInfo& other) const = default;
    size_t hash() const;
    std::string description() const;

private:
    std::string portName_;
    std::string macAddress_;
    std::string modelName_;
};

} // namespace printerport
