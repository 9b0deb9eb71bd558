#pragma once

#include "payment/model/Date.h"
#include "payment/model/JSONRecord.h"

#include "platform/foundation/URL.h"

#include <cstdint>
#include <optional>
#include <string>

namespace payment {

// One reader firmware image to install: where to fetch it and its signature, its version and
// the date by which installing it becomes mandatory.
class KLVFirmware : public JSONRecord<KLVFirmware> {
public:
    static constexpr const char* kClassName = "KLVFirmware";

    // Firmware after 1.2.15.7 talks to the reader through the Manchester modem.
    static constexpr uint32_t kLastVersionWithoutPPComLib = 0x01020F07;

    const TablePtr& jsonDescriptors() const override;

    std::optional<std::string> firmwareURLString() const {
        return stringValue("firmwareURLString");
    }
    std::optional<std::string> signatureURLString() const {
        return stringValue("signatureURLString");
    }
    std::optional<std::string> mandatoryByString() const {
        return stringValue("mandatoryByString");
    }
    std::optional<long long> versionNumber() const { return integerValue("versionNumber"); }

    // The packed version: one byte a part, the first part highest; 0 when unset.
    uint32_t version() const;
    // The text the back end sent, else the packed version as "1.2.15.7".
    std::string versionString() const;
    std::optional<Date> mandatoryByDate() const;
    std::optional<platform::URL> firmwareURL() const;
    std::optional<platform::URL> signatureURL() const;
    bool usesPPComLib() const { return version() > kLastVersionWithoutPPComLib; }
};

} // namespace payment
