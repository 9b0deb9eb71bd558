/*
 * Puts the code into an ICU locale as its region, with the undetermined language "und", and
 * returns ICU's display name for it as UTF-8.
 */
#include "payment/NRVUIElements/CountryName.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace payment {

std::string countryDisplayName(const std::string& countryCode, const std::string& language) {
    icu::Locale country("und", countryCode.c_str());
    icu::UnicodeString name;
    country.getDisplayCountry(icu::Locale(language.c_str()), name);
    std::string out;
    name.toUTF8String(out);
    return out;
}

} // namespace payment
