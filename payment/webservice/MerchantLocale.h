#pragma once

#include <string>

namespace payment {

// The identifier of the process's current locale ("en_US", "de_AT").
std::string currentLocaleIdentifier();

// The locale amounts of a merchant are shown in: the current locale when it already has the
// merchant's currency and country, else the current locale's components with the merchant's
// country and currency ("en_US" for a German merchant paid in euro: "en_DE@currency=EUR").
std::string merchantLocaleIdentifier(const std::string& currentIdentifier,
                                     const std::string& currencyCode,
                                     const std::string& countryCode);

// The currency code that the locale of the identifier trades in; "" when it names no region.
std::string currencyCodeOfLocale(const std::string& identifier);

} // namespace payment
