#pragma once

#include "payment/AudioReaderSDK/EmsrProtocol.h"
#include "platform/foundation/Bytes.h"

#include <string>

namespace payment {

// What the encrypted magnetic head tells of itself, with its versions also as "major.minor" texts.
class EMSRDeviceInfo {
public:
    EMSRDeviceInfo() = default;
    explicit EMSRDeviceInfo(const EmsrDeviceInformation& info);

    const std::string& ident() const { return ident_; }
    const platform::Bytes& serialNumber() const { return serialNumber_; }
    // The 16 bytes as 32 upper-case hexadecimal digits.
    std::string serialNumberString() const;
    int firmwareVersion() const { return firmwareVersion_; }
    std::string firmwareVersionString() const;
    int securityVersion() const { return securityVersion_; }
    std::string securityVersionString() const;

    // "%d.%02d" of version / 100 and version % 100.
    static std::string versionString(int version);

private:
    std::string ident_;
    platform::Bytes serialNumber_;
    int firmwareVersion_ = 0;
    int securityVersion_ = 0;
};

} // namespace payment
