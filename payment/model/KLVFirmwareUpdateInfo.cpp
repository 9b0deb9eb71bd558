/*
 * Answers which firmware to install, by when, and under which version texts. The other queries
 * take their entries from `firmwares()`, so its up-to-date check empties all of them at once.
 */
#include "payment/model/KLVFirmwareUpdateInfo.h"

#include "payment/model/JSONObjectArrayDescriptor.h"
#include "payment/model/NRVCashierDateFormatter.h"

namespace payment {

const TablePtr& KLVFirmwareUpdateInfo::jsonDescriptors() const {
    using D = JSONObjectDescriptor;
    static const TablePtr table = std::make_shared<const DescriptorTable>(DescriptorTable{
        {"firmwares", JSONObjectArrayDescriptor::descriptorWithJsonKey(
                          "firmware", ValueType::record<KLVFirmware>(), Value(), true)},
        {"isUpToDateInternalNumber", D::descriptorForNumberWithDefaultWithJsonKey("up_to_date")},
    });
    return table;
}

std::vector<std::shared_ptr<KLVFirmware>> KLVFirmwareUpdateInfo::firmwares() const {
    // A list sent along with an up-to-date answer is ignored. Reading the "firmwares" property
    // directly would bypass this.
    if (!needsUpdate()) {
        return {};
    }
    return recordArray<KLVFirmware>("firmwares");
}

std::shared_ptr<KLVFirmware> KLVFirmwareUpdateInfo::firstFirmware() const {
    auto all = firmwares();
    return all.empty() ? nullptr : all.front();
}

std::optional<Date> KLVFirmwareUpdateInfo::mandatoryByDate() const {
    std::optional<Date> earliest;
    for (const auto& firmware : firmwares()) {
        std::optional<Date> date = firmware->mandatoryByDate();
        // Entries without a readable date are passed over, so they neither count as earliest nor
        // clear a date already found.
        if (date && (!earliest || *date < *earliest)) {
            earliest = date;
        }
    }
    return earliest;
}

std::string KLVFirmwareUpdateInfo::formattedMandatoryByDate() const {
    // With no mandatory date the formatter receives an empty optional, and a missing result
    // becomes "".
    return NRVCashierDateFormatter::sharedInstance()
        .stringForDate(mandatoryByDate(), NRVCashierDateTypeDayOnly)
        .value_or("");
}

std::string KLVFirmwareUpdateInfo::availableFWVersions() const {
    std::string joined;
    const char* separator = "";
    for (const auto& firmware : firmwares()) {
        joined += separator + firmware->versionString();
        separator = ", ";
    }
    return joined;
}

} // namespace payment
