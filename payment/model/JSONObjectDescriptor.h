#pragma once

#include "payment/model/Value.h"
#include "payment/model/ValueType.h"

#include <map>
#include <memory>
#include <string>

namespace payment {

class JSONObjectDescriptor;
using DescriptorPtr = std::shared_ptr<JSONObjectDescriptor>;
// A record class's table: property name to its rule. Never changed once built.
using DescriptorTable = std::map<std::string, DescriptorPtr, std::less<>>;
using TablePtr = std::shared_ptr<const DescriptorTable>;

// One rule: the JSON key of a property, the type its value must have, the default that stands
// for an unset property in both directions, and whether the key may be absent.
class JSONObjectDescriptor {
public:
    JSONObjectDescriptor(std::string jsonKey, ValueType validationClass, Value defaultValue);
    virtual ~JSONObjectDescriptor() = default;

    static DescriptorPtr descriptorForStringWithJsonKey(std::string key, bool isOptional = false);
    static DescriptorPtr descriptorForStringWithDefaultWithJsonKey(std::string key,
                                                                   bool isOptional = false);
    static DescriptorPtr descriptorForNumberWithJsonKey(std::string key, bool isOptional = false);
    static DescriptorPtr descriptorForNumberWithDefaultWithJsonKey(std::string key,
                                                                   bool isOptional = false);
    static DescriptorPtr descriptorWithJsonKey(std::string key, ValueType validationClass,
                                               Value defaultValue, bool isOptional = false);

    const std::string& jsonKey() const { return jsonKey_; }
    const ValueType& validationClass() const { return validationClass_; }
    const Value& defaultValue() const { return defaultValue_; }
    bool isOptional() const { return isOptional_; }
    void setIsOptional(bool optional) { isOptional_ = optional; }

    // Array rules read their members one by one; see JSONObjectArrayDescriptor.
    virtual bool isArrayRule() const { return false; }

private:
    std::string jsonKey_;
    ValueType validationClass_;
    Value defaultValue_;
    bool isOptional_ = false;
};

} // namespace payment
