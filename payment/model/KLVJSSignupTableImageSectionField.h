#pragma once

#include "payment/model/KLVJSSignupTableSectionGenericField.h"

#include <optional>
#include <string>

namespace payment {

// A field of an upload-image screen: an image to take, or a text beside it. Its JSON carries no
// validation and no choices.
class KLVJSSignupTableImageSectionField
    : public JSONRecord<KLVJSSignupTableImageSectionField, KLVJSSignupTableSectionGenericField> {
public:
    static constexpr const char* kClassName = "KLVJSSignupTableImageSectionField";

    const TablePtr& jsonDescriptors() const override;

    std::optional<std::string> subtitle() const { return stringValue("subtitle"); }
    void setSubtitle(std::optional<std::string> v) { setValue("subtitle", optionalValue(v)); }
};

} // namespace payment
