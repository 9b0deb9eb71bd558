#pragma once

#include "payment/model/JSONRecord.h"
#include "payment/model/KLVSignupFieldType.h"
#include "payment/model/OptionalValue.h"

#include <optional>
#include <string>

namespace payment {

// One field of a form section. Read through this class, a field comes out as the concrete class
// its type asks for: a card-data field set for "credit_card", a generic field for anything else.
class KLVJSSignupTableSectionField : public JSONRecord<KLVJSSignupTableSectionField> {
public:
    static constexpr const char* kClassName = "KLVJSSignupTableSectionField";

    static RecordPtr readJson(const Json* json);
    const TablePtr& jsonDescriptors() const override;

    // The key under which the field's entered value is collected.
    std::optional<std::string> id() const { return stringValue("id"); }
    void setId(std::optional<std::string> v) { setValue("id", optionalValue(v)); }
    std::optional<std::string> ref() const { return id(); }
    std::optional<std::string> typeInternalString() const {
        return stringValue("typeInternalString");
    }
    void setTypeInternalString(std::optional<std::string> v) {
        setValue("typeInternalString", optionalValue(v));
    }
    KLVSignupFieldType type() const { return fieldTypeForString(typeInternalString()); }
};

} // namespace payment
