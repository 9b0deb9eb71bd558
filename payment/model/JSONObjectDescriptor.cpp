/*
 * Creates the rules that tie a record property to a JSON key, a type and a default. The string and
 * number factories pick a type and default, then go through `descriptorWithJsonKey`, which builds
 * the shared rule and sets whether it is optional.
 */
#include "payment/model/JSONObjectDescriptor.h"

namespace payment {

JSONObjectDescriptor::JSONObjectDescriptor(std::string jsonKey, ValueType validationClass,
                                           Value defaultValue)
    : jsonKey_(std::move(jsonKey)), validationClass_(validationClass),
      defaultValue_(std::move(defaultValue)) {}

DescriptorPtr JSONObjectDescriptor::descriptorWithJsonKey(std::string key,
                                                          ValueType validationClass,
                                                          Value defaultValue, bool isOptional) {
    // Makes a plain rule, whose `isArrayRule()` is false; array properties need the factory of the
    // same name in JSONObjectArrayDescriptor.
    auto rule = std::make_shared<JSONObjectDescriptor>(std::move(key), validationClass,
                                                       std::move(defaultValue));
    rule->setIsOptional(isOptional);
    return rule;
}

DescriptorPtr JSONObjectDescriptor::descriptorForStringWithJsonKey(std::string key,
                                                                   bool isOptional) {
    // An empty `Value` means the rule has no text to stand for an unset property, unlike the
    // variant below, which uses "".
    return descriptorWithJsonKey(std::move(key), ValueType::string(), Value(), isOptional);
}

DescriptorPtr JSONObjectDescriptor::descriptorForStringWithDefaultWithJsonKey(std::string key,
                                                                              bool isOptional) {
    return descriptorWithJsonKey(std::move(key), ValueType::string(), Value(""), isOptional);
}

DescriptorPtr JSONObjectDescriptor::descriptorForNumberWithJsonKey(std::string key,
                                                                   bool isOptional) {
    return descriptorWithJsonKey(std::move(key), ValueType::number(), Value(), isOptional);
}

DescriptorPtr JSONObjectDescriptor::descriptorForNumberWithDefaultWithJsonKey(std::string key,
                                                                              bool isOptional) {
    return descriptorWithJsonKey(std::move(key), ValueType::number(), Value(Json(-1)), isOptional);
}

} // namespace payment
