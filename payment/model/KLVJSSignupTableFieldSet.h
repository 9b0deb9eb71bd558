#pragma once

#include "payment/model/KLVJSSignupTableSectionField.h"

#include <string>
#include <vector>

namespace payment {

// A field that groups other fields; `display` names the members to show, in order.
class KLVJSSignupTableFieldSet
    : public JSONRecord<KLVJSSignupTableFieldSet, KLVJSSignupTableSectionField> {
public:
    static constexpr const char* kClassName = "KLVJSSignupTableFieldSet";

    const TablePtr& jsonDescriptors() const override;

    std::vector<std::string> display() const { return stringArray("display"); }
    void setDisplay(const std::vector<std::string>& names);
};

} // namespace payment
