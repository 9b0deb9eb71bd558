/*
 * Binds a country's dialling rule and builds from it the expression for national mobile numbers.
 * The prefix pattern and the two lengths are joined into text, which the lazy pattern member
 * receives to supply the expression.
 */
#include "payment/model/KLVJSPhoneValidationRule.h"

namespace payment {

const TablePtr& KLVJSPhoneValidationRule::jsonDescriptors() const {
    using D = JSONObjectDescriptor;
    static const TablePtr table = std::make_shared<const DescriptorTable>(DescriptorTable{
        {"countryPrefix", D::descriptorForStringWithJsonKey("country_prefix")},
        {"internationalDialPrefix", D::descriptorForStringWithJsonKey("international_dial_prefix")},
        {"nationalTrunk", D::descriptorForStringWithJsonKey("national_trunk")},
        {"mobilePrefixPattern", D::descriptorForStringWithJsonKey("mobile_prefix_regex")},
        {"subscriberNumberLengthMin",
         D::descriptorForNumberWithJsonKey("subscriber_number_length_min", true)},
        {"subscriberNumberLengthMax",
         D::descriptorForNumberWithJsonKey("subscriber_number_length_max", true)},
        {"countryCode", D::descriptorForStringWithJsonKey("country_code")},
    });
    return table;
}

std::optional<std::string> KLVJSPhoneValidationRule::nationalNumberPattern() const {
    std::optional<std::string> prefix = mobilePrefixPattern();
    if (!prefix) {
        return std::nullopt;
    }
    // The group keeps alternatives together: with "15|16" the anchor and the digits that follow
    // apply to both, not just to the nearest one.
    std::string pattern = "^(?:" + *prefix + ")";
    std::optional<long long> min = subscriberNumberLengthMin();
    std::optional<long long> max = subscriberNumberLengthMax();
    // Without both lengths (or with crossed ones) the pattern stays open-ended: any text that
    // begins with the mobile prefix is accepted.
    if (min && max && *min < *max) {
        // The lengths count the digits after the prefix. Prefix "15", minimum 7 and maximum 8 give
        // "^(?:15)[0-9]{7,8}$", which accepts 9 or 10 digits in total.
        pattern += "[0-9]{" + std::to_string(*min) + "," + std::to_string(*max) + "}$";
    } else if (min && max && *min == *max) {
        pattern += "[0-9]{" + std::to_string(*min) + "}$";
    }
    return pattern;
}

std::shared_ptr<const ServerPattern>
KLVJSPhoneValidationRule::nationalNumberRegularExpression() const {
    // The text is put together on each call, before the member is asked for its expression.
    return nationalNumberRegularExpression_.get(nationalNumberPattern());
}

} // namespace payment
