#pragma once

#include "platform/foundation/Bytes.h"

#include <optional>
#include <string>

namespace payment {

// The reader's device information, as read after a power-on.
struct ASCDeviceInfo {
    std::optional<std::string> ident;
    std::optional<std::string> serialNumber;
    int firmwareVersion = 0;
    std::string firmwareVersionString;
    float batteryCapacity = 0;
    float batteryVoltage = 0;
    int batteryChargingState = 0;

    // From the identification reply: the text up to its zero byte, then four version digits
    // d0 d1 d2 d3. False, with nothing changed, when the reply is shorter than that.
    bool setIdentification(const platform::Bytes& reply);
    // From the serial-number reply: empty when the reader has none (first byte 0xFF), else the
    // text with blanks and tabs trimmed.
    void setSerialNumber(const platform::Bytes& reply);
    // From the battery reply; a reply shorter than 5 bytes gives 0 V, 0 and state 2. Answers
    // the voltage in tenths of a volt.
    int setBattery(const platform::Bytes& reply);
};

// "%d.%03d" of a version number: 1931 gives "1.931".
std::string versionString(int version);

} // namespace payment
