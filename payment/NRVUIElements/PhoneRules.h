#pragma once

#include "payment/model/KLVJSPhoneValidationRule.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace payment {

// Country phone rules keyed by lower-case country code, in the order they were given, so
// that a number several countries accept always goes to the same, first one.
class PhoneRules {
public:
    using Entry = std::pair<std::string, std::shared_ptr<KLVJSPhoneValidationRule>>;

    // A rule for a country already held takes the earlier rule's place.
    void put(std::string countryCode, std::shared_ptr<KLVJSPhoneValidationRule> rule);
    std::shared_ptr<KLVJSPhoneValidationRule> find(const std::string& countryCode) const;
    size_t count(const std::string& countryCode) const { return find(countryCode) ? 1 : 0; }
    size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    std::vector<Entry>::const_iterator begin() const { return entries_.begin(); }
    std::vector<Entry>::const_iterator end() const { return entries_.end(); }

private:
    std::vector<Entry> entries_;
};

} // namespace payment
