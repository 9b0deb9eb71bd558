#pragma once

#include "payment/model/JSONRecord.h"
#include "payment/model/LazyServerPattern.h"
#include "payment/model/OptionalValue.h"

#include <memory>
#include <optional>
#include <string>

namespace payment {

// How numbers of one country are dialled, and which national numbers are mobile numbers.
class KLVJSPhoneValidationRule : public JSONRecord<KLVJSPhoneValidationRule> {
public:
    static constexpr const char* kClassName = "KLVJSPhoneValidationRule";

    const TablePtr& jsonDescriptors() const override;

    std::optional<std::string> countryPrefix() const { return stringValue("countryPrefix"); }
    void setCountryPrefix(std::optional<std::string> v) {
        setValue("countryPrefix", optionalValue(v));
    }
    std::optional<std::string> internationalDialPrefix() const {
        return stringValue("internationalDialPrefix");
    }
    void setInternationalDialPrefix(std::optional<std::string> v) {
        setValue("internationalDialPrefix", optionalValue(v));
    }
    std::optional<std::string> nationalTrunk() const { return stringValue("nationalTrunk"); }
    void setNationalTrunk(std::optional<std::string> v) {
        setValue("nationalTrunk", optionalValue(v));
    }
    std::optional<std::string> mobilePrefixPattern() const {
        return stringValue("mobilePrefixPattern");
    }
    void setMobilePrefixPattern(std::optional<std::string> v) {
        setValue("mobilePrefixPattern", optionalValue(v));
    }
    std::optional<long long> subscriberNumberLengthMin() const {
        return integerValue("subscriberNumberLengthMin");
    }
    void setSubscriberNumberLengthMin(std::optional<long long> v) {
        setValue("subscriberNumberLengthMin", optionalValue(v));
    }
    std::optional<long long> subscriberNumberLengthMax() const {
        return integerValue("subscriberNumberLengthMax");
    }
    void setSubscriberNumberLengthMax(std::optional<long long> v) {
        setValue("subscriberNumberLengthMax", optionalValue(v));
    }
    std::optional<std::string> countryCode() const { return stringValue("countryCode"); }
    void setCountryCode(std::optional<std::string> v) { setValue("countryCode", optionalValue(v)); }

    // The expression national parts of mobile numbers must match, built from the prefix pattern
    // and the lengths on first use and kept; none while it cannot be built.
    std::shared_ptr<const ServerPattern> nationalNumberRegularExpression() const;
    void setNationalNumberRegularExpression(std::shared_ptr<const ServerPattern> expression) {
        nationalNumberRegularExpression_.set(std::move(expression));
    }
    // The text the expression is compiled from; none without a prefix pattern.
    std::optional<std::string> nationalNumberPattern() const;

private:
    LazyServerPattern nationalNumberRegularExpression_;
};

} // namespace payment
