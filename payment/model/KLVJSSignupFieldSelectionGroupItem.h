#pragma once

#include "payment/model/JSONRecord.h"
#include "payment/model/OptionalValue.h"

#include <optional>
#include <string>

namespace payment {

// One choice of a selection field: the text shown and the value submitted.
class KLVJSSignupFieldSelectionGroupItem : public JSONRecord<KLVJSSignupFieldSelectionGroupItem> {
public:
    static constexpr const char* kClassName = "KLVJSSignupFieldSelectionGroupItem";

    const TablePtr& jsonDescriptors() const override;

    std::optional<std::string> title() const { return stringValue("title"); }
    void setTitle(std::optional<std::string> v) { setValue("title", optionalValue(v)); }
    std::optional<std::string> ref() const { return stringValue("ref"); }
    void setRef(std::optional<std::string> v) { setValue("ref", optionalValue(v)); }
};

} // namespace payment
