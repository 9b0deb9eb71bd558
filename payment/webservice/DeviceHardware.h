#pragma once

#include <string>

namespace payment {

// The machine as the back end's device dictionary names it.
class DeviceHardware {
public:
    // The hardware identifier the system reports (uname's machine); "" when it cannot be read.
    static std::string modelIdentifier();
    static std::string modelName() { return modelNameForModelIdentifier(modelIdentifier()); }
    // Known identifiers by name; simulator identifiers by the main screen's width; any other
    // identifier unchanged.
    static std::string modelNameForModelIdentifier(const std::string& identifier);
    // 0 phone, 1 pod, 2 pad, 4 anything else, by the identifier's start.
    static int deviceFamily(const std::string& identifier);
};

} // namespace payment
