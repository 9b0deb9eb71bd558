/*
 * Holds one logo image as two optional texts, a resolution and an address, stored by property name
 * in the record base.
 */
#pragma once

#include "payment/model/JSONRecord.h"
#include "payment/model/OptionalValue.h"

#include <optional>
#include <string>

namespace payment {

// A partner logo at one resolution ("1" or "2").
class KLVJSCobrandingImage : public JSONRecord<KLVJSCobrandingImage> {
public:
    static constexpr const char* kClassName = "KLVJSCobrandingImage";

    const TablePtr& jsonDescriptors() const override;

    // Kept as text, so compare it with "2" and not with the number 2.
    std::optional<std::string> resolution() const { return stringValue("resolution"); }
    void setResolution(const std::optional<std::string>& v) {
        setValue("resolution", optionalValue(v));
    }
    // Returned as stored; whether it forms a usable address is not checked here.
    std::optional<std::string> urlString() const { return stringValue("urlString"); }
    void setUrlString(const std::optional<std::string>& v) {
        setValue("urlString", optionalValue(v));
    }
};

} // namespace payment
