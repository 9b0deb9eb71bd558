/*
 * Copies the information gathered from the magnetic head into its own members and renders it as
 * text on request: the serial number in hexadecimal, both versions through versionString.
 */
#include "payment/AudioReaderSDK/EMSRDeviceInfo.h"

#include <cstdio>

namespace payment {

EMSRDeviceInfo::EMSRDeviceInfo(const EmsrDeviceInformation& info)
    : ident_(info.ident), serialNumber_(info.serialNumber.begin(), info.serialNumber.end()),
      firmwareVersion_(info.firmwareVersion), securityVersion_(info.securityVersion) {}

std::string EMSRDeviceInfo::serialNumberString() const {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    for (uint8_t byte : serialNumber_) {
        // The high nibble goes first, so 0x3A becomes "3A".
        text += digits[byte >> 4];
        text += digits[byte & 0x0F];
    }
    return text;
}

std::string EMSRDeviceInfo::firmwareVersionString() const {
    return versionString(firmwareVersion_);
}

std::string EMSRDeviceInfo::securityVersionString() const {
    return versionString(securityVersion_);
}

std::string EMSRDeviceInfo::versionString(int version) {
    char text[32];
    // The padding keeps minor versions distinct: 105 gives "1.05" and 150 gives "1.50".
    std::snprintf(text, sizeof text, "%d.%02d", version / 100, version % 100);
    return text;
}

} // namespace payment
