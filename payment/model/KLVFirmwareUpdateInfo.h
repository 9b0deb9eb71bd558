#pragma once

#include "payment/model/JSONRecord.h"
#include "payment/model/KLVFirmware.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace payment {

// The answer of the firmware-update query: whether the reader is up to date, and if not, the
// firmware to install.
class KLVFirmwareUpdateInfo : public JSONRecord<KLVFirmwareUpdateInfo> {
public:
    static constexpr const char* kClassName = "KLVFirmwareUpdateInfo";

    const TablePtr& jsonDescriptors() const override;

    std::optional<bool> isUpToDateInternalNumber() const {
        return boolValue("isUpToDateInternalNumber");
    }

    // False only when the back end said the reader is up to date.
    bool needsUpdate() const { return !isUpToDateInternalNumber().value_or(false); }
    // The firmware to install; empty when no update is needed.
    std::vector<std::shared_ptr<KLVFirmware>> firmwares() const;
    std::shared_ptr<KLVFirmware> firstFirmware() const;
    // The earliest date by which an update is mandatory.
    std::optional<Date> mandatoryByDate() const;
    // That date as "yyyy-MM-dd", or "".
    std::string formattedMandatoryByDate() const;
    // The version texts, joined with ", ".
    std::string availableFWVersions() const;
};

} // namespace payment
