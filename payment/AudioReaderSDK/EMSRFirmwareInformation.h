#pragma once

#include <string>

namespace payment {

// What a firmware file of the encrypted magnetic head says of itself.
struct EMSRFirmwareInformation {
    std::string deviceModel;
    // "%d.%02d" of the number / 100 and % 100.
    std::string firmwareRevision;
    int firmwareRevisionNumber = 0;
};

} // namespace payment
