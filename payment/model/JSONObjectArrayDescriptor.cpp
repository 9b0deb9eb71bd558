/*
 * Builds the rules for array properties, which carry a type and a default for the members beside
 * those of the array itself. The factories differ in the member default they pass and in whether
 * unreadable members are dropped.
 */
#include "payment/model/JSONObjectArrayDescriptor.h"

namespace payment {

// The base class receives the array type and an empty array as default, so the inherited accessors
// describe the whole array and the two fields here describe one member.
JSONObjectArrayDescriptor::JSONObjectArrayDescriptor(std::string jsonKey,
                                                     ValueType memberValidationClass,
                                                     Value memberDefaultValue)
    : JSONObjectDescriptor(std::move(jsonKey), ValueType::array(), Value(ValueArray())),
      memberValidationClass_(memberValidationClass),
      memberDefaultValue_(std::move(memberDefaultValue)) {}

DescriptorPtr JSONObjectArrayDescriptor::descriptorWithJsonKey(std::string key,
                                                               ValueType memberValidationClass,
                                                               Value memberDefaultValue,
                                                               bool isOptional) {
    auto rule = std::make_shared<JSONObjectArrayDescriptor>(std::move(key), memberValidationClass,
                                                            std::move(memberDefaultValue));
    rule->setIsOptional(isOptional);
    return rule;
}

DescriptorPtr JSONObjectArrayDescriptor::descriptorSkippingMalformedMembersWithJsonKey(
    std::string key, ValueType memberRecordClass, bool isOptional) {
    auto rule =
        std::make_shared<JSONObjectArrayDescriptor>(std::move(key), memberRecordClass, Value());
    rule->setIsOptional(isOptional);
    // No setter exists for this flag, so a rule made by the other factories keeps refusing
    // malformed members.
    rule->skipsMalformedMembers_ = true;
    return rule;
}

DescriptorPtr
JSONObjectArrayDescriptor::descriptorForArrayWithStringWithDefaultWithJsonKey(std::string key) {
    // Leaves `isOptional` at its default of false, so the key is required.
    return descriptorWithJsonKey(std::move(key), ValueType::string(), Value(""));
}

} // namespace payment
