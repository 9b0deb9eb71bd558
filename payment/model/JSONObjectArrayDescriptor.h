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
    // An array of records for lists where one bad entry must not cost the others (history rows,
    // branding logos, buttons): a member that does not read as a record of the member class is
    // left out, with a log line, instead of refusing the whole array.
    static DescriptorPtr descriptorSkippingMalformedMembersWithJsonKey(std::string key,
                                                                       ValueType memberRecordClass,
                                                                       bool isOptional = false);

    const ValueType& memberValidationClass() const { return memberValidationClass_; }
    const Value& memberDefaultValue() const { return memberDefaultValue_; }
    bool isArrayRule() const override { return true; }
    bool skipsMalformedMembers() const { return skipsMalformedMembers_; }

private:
    ValueType memberValidationClass_;
    Value memberDefaultValue_;
    bool skipsMalformedMembers_ = false;
};

} // namespace payment
