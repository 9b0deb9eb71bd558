/*
 * Keeps rules in a vector searched from the front, so insertion order survives.
 */
#include "payment/NRVUIElements/PhoneRules.h"

#include <algorithm>

namespace payment {

void PhoneRules::put(std::string countryCode, std::shared_ptr<KLVJSPhoneValidationRule> rule) {
    auto held = std::find_if(entries_.begin(), entries_.end(),
                             [&](const Entry& e) { return e.first == countryCode; });
    if (held != entries_.end()) {
        // Replaced in place to keep its rank: with de and at held, a new de stays first.
        held->second = std::move(rule);
        return;
    }
    entries_.emplace_back(std::move(countryCode), std::move(rule));
}

std::shared_ptr<KLVJSPhoneValidationRule> PhoneRules::find(const std::string& countryCode) const {
    auto held = std::find_if(entries_.begin(), entries_.end(),
                             [&](const Entry& e) { return e.first == countryCode; });
    // Null means no entry, or an entry holding a null rule.
    return held == entries_.end() ? nullptr : held->second;
}

} // namespace payment
