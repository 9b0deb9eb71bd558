/*
 * Turns the raw bytes of the reader's identification, serial-number and battery replies into the
 * fields of one record. Each setter overwrites only its own fields, so the replies may be taken in
 * any order. Short or blank replies have defined results instead of reading past the end.
 */
#include "payment/AudioReaderSDK/ASCDeviceInfo.h"

#include <algorithm>
#include <cstdio>

namespace payment {

std::string versionString(int version) {
    char text[32];
    std::snprintf(text, sizeof text, "%d.%03d", version / 1000, version % 1000);
    return text;
}

bool ASCDeviceInfo::setIdentification(const platform::Bytes& reply) {
    auto zero = std::find(reply.begin(), reply.end(), 0);
    // Five bytes are the zero byte and four digits; a reply without a zero byte leaves a distance
    // of 0 and is refused here too.
    if (reply.end() - zero < 5) {
        return false;
    }
    ident = std::string(reply.begin(), zero);
    // The digits come lowest first: 1, 3, 9, 1 after the zero byte give 1931.
    firmwareVersion = zero[4] * 1000 + zero[3] * 100 + zero[2] * 10 + zero[1];
    firmwareVersionString = versionString(firmwareVersion);
    return true;
}

void ASCDeviceInfo::setSerialNumber(const platform::Bytes& reply) {
    if (!reply.empty() && reply[0] == 0xFF) {
        serialNumber = std::string();
        return;
    }
    std::string text(reply.begin(), reply.end());
    auto first = text.find_first_not_of(" \t");
    auto last = text.find_last_not_of(" \t");
    serialNumber =
        first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

int ASCDeviceInfo::setBattery(const platform::Bytes& reply) {
    if (reply.size() < 5) {
        batteryVoltage = 0;
        batteryCapacity = 0;
        batteryChargingState = 2;
        return 0;
    }
    // Whole volts, then tenths: bytes 3 and 7 give 37, stored as 3.7 V and returned as 37.
    int tenths = reply[0] * 10 + reply[1];
    batteryVoltage = static_cast<float>(tenths) / 10;
    batteryCapacity = static_cast<float>(reply[2]) / 100;
    batteryChargingState = reply[3];
    return tenths;
}

} // namespace payment
