#pragma once

#include "payment/model/JSONRecord.h"
#include "payment/model/OptionalValue.h"

#include <optional>
#include <string>
#include <vector>

namespace payment {

// A section with conditions is shown while the value entered in the field `ref` is one of
// `values`.
class KLVJSSignupToggleCondition : public JSONRecord<KLVJSSignupToggleCondition> {
public:
    static constexpr const char* kClassName = "KLVJSSignupToggleCondition";

    const TablePtr& jsonDescriptors() const override;

    std::optional<std::string> ref() const { return stringValue("ref"); }
    void setRef(std::optional<std::string> v) { setValue("ref", optionalValue(v)); }
    std::vector<std::string> values() const { return stringArray("values"); }
    void setValues(const std::vector<std::string>& values);

    // Whether the entered values (field ref to value) hold a string equal to one of `values`
    // under `ref`.
    bool holdsFor(const Json& enteredValues) const;
};

} // namespace payment
