#pragma once

#include <string>

namespace payment {

// The parts of a user's locale that records match on, such as "en" and "GB".
struct Locale {
    std::string languageCode;
    std::string countryCode;

    // "en_GB".
    std::string tag() const { return languageCode + "_" + countryCode; }
};

} // namespace payment
