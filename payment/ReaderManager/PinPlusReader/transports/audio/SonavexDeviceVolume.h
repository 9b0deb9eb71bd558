#pragma once

#include <string>

namespace payment {

// The output level the Sonavex modem plays at, chosen by the machine's model identifier.
class SonavexDeviceVolume {
public:
    // The settings key that overrides the identifier (a till whose firmware reports no useful
    // product name, or a test rig).
    static constexpr const char* kModelIdentifierKey = "TillDeviceModelIdentifier";
    static constexpr const char* kProductNameFile = "/sys/class/dmi/id/product_name";

    // Read once: the setting when present, else the firmware's (DMI) product name, else empty.
    static const std::string& modelIdentifier();
    static float volumeForModel(const std::string& modelIdentifier);
};

} // namespace payment
