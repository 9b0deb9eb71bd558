/*
 * Maps a logo set's properties to JSON, with the images as an array of nested records, and
 * translates the usage text into an enum through a fixed list of names. The header's usage() runs
 * that translation on each call.
 */
#include "payment/model/KLVJSCobrandingImageWrapper.h"

#include "payment/model/JSONObjectArrayDescriptor.h"

#include <array>
#include <utility>

namespace payment {

KLVCobrandingImageUsage cobrandingImageUsageForString(const std::optional<std::string>& text) {
    // The size is part of the type, so a new usage needs both a row and a higher count.
    static constexpr std::array<std::pair<const char*, KLVCobrandingImageUsage>, 6> kUsages{{
        {"shelf", KLVCobrandingImageUsageShelf},
        {"cart", KLVCobrandingImageUsageCart},
        {"signature", KLVCobrandingImageUsageSignature},
        {"signature_elv", KLVCobrandingImageUsageSignatureElv},
        {"login", KLVCobrandingImageUsageLogin},
        {"signature_elv_long", KLVCobrandingImageUsageSignatureElvLong},
    }};
    if (text) {
        for (const auto& [name, usage] : kUsages) {
            // The whole text must match, including case: "signature_elv" passes over "signature"
            // and stops at its own row, while "Cart" matches nothing.
            if (*text == name) {
                return usage;
            }
        }
    }
    return KLVCobrandingImageUsageUnknown;
}

const TablePtr& KLVJSCobrandingImageWrapper::jsonDescriptors() const {
    // The size keys are all lower case in the JSON, "maxheight" and "maxwidth", unlike the
    // property names.
    static const TablePtr table = std::make_shared<const DescriptorTable>(DescriptorTable{
        {"images", JSONObjectArrayDescriptor::descriptorWithJsonKey(
                       "images", ValueType::record<KLVJSCobrandingImage>(), Value())},
        {"maxHeight",
         JSONObjectDescriptor::descriptorForNumberWithDefaultWithJsonKey("maxheight", true)},
        {"maxWidth",
         JSONObjectDescriptor::descriptorForNumberWithDefaultWithJsonKey("maxwidth", true)},
        {"usageString", JSONObjectDescriptor::descriptorForStringWithJsonKey("usage")},
    });
    return table;
}

} // namespace payment
