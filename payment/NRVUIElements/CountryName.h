#pragma once

#include <string>

namespace payment {

// The name of a country, given by its two-letter code in any case, in a language ("de",
// "en_GB"): "Germany", "Deutschland". An unknown code is shown as the code itself.
std::string countryDisplayName(const std::string& countryCode, const std::string& language);

} // namespace payment
