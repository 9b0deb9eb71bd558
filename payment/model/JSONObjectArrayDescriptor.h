#pragma once

#include "payment/model/JSONObjectDescriptor.h"

namespace payment {

// A rule for an array property whose members all have one type; its default is an empty array.
class JSONObjectArrayDescriptor : public JSONObjectDescriptor {
public:
    JSONObjectArrayDescriptor(std::string jsonKey, ValueType memberValidationClass,
                              Value memberDefaultValue);

    static DescriptorPtr descriptorWithJsonKey(std::string key, ValueType memberValidationClass,
                                               Value memberDefaultValue, bool isOptional = false);
    // An array of strings, member default "".
    static DescriptorPtr descriptorForArrayWithStringWithDefaultWithJsonKey(std::string key);

    const ValueType& memberValidationClass() const { return memberValidationClass_; }
    const Value& memberDefaultValue() const { return memberDefaultValue_; }
    bool isArrayRule() const override { return true; }

private:
    ValueType memberValidationClass_;
    Value memberDefaultValue_;
};

} // namespace payment
