/*
 * Maps one firmware entry and converts its raw texts and packed number into URLs, a date and a
 * readable version. Conversions run on each call and hold no state of their own.
 */
#include "payment/model/KLVFirmware.h"

#include "payment/model/NRVCashierDateFormatter.h"

namespace payment {

namespace {

// Absent text gives no URL instead of reaching the parser.
std::optional<platform::URL> urlOf(const std::optional<std::string>& text) {
    return text ? platform::URL::fromString(*text) : std::nullopt;
}

} // namespace

const TablePtr& KLVFirmware::jsonDescriptors() const {
    using D = JSONObjectDescriptor;
    // Only the firmware address and the numeric version are required; the signature, version text
    // and mandatory date may be absent.
    static const TablePtr table = std::make_shared<const DescriptorTable>(DescriptorTable{
        {"firmwareURLString", D::descriptorForStringWithDefaultWithJsonKey("firmware_url")},
        {"signatureURLString", D::descriptorForStringWithDefaultWithJsonKey("signature_url", true)},
        {"versionString", D::descriptorForStringWithDefaultWithJsonKey("firmware_vsn", true)},
        {"mandatoryByString", D::descriptorForStringWithDefaultWithJsonKey("mandatory_by", true)},
        {"versionNumber", D::descriptorForNumberWithDefaultWithJsonKey("firmware_vsn_int")},
    });
    return table;
}

uint32_t KLVFirmware::version() const {
    // The cast keeps the low 32 bits, the four version bytes.
    return static_cast<uint32_t>(versionNumber().value_or(0));
}

std::string KLVFirmware::versionString() const {
    if (std::optional<std::string> sent = stringValue("versionString")) {
        return *sent;
    }
    uint32_t packed = version();
    return std::to_string(packed >> 24) + "." + std::to_string((packed >> 16) & 0xFF) + "." +
           std::to_string((packed >> 8) & 0xFF) + "." + std::to_string(packed & 0xFF);
}

std::optional<Date> KLVFirmware::mandatoryByDate() const {
    return NRVCashierDateFormatter().dateForString(mandatoryByString(),
                                                   NRVCashierDateTypeFullyQualified);
}

std::optional<platform::URL> KLVFirmware::firmwareURL() const {
    return urlOf(firmwareURLString());
}

std::optional<platform::URL> KLVFirmware::signatureURL() const {
    return urlOf(signatureURLString());
}

} // namespace payment
