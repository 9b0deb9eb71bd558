/*
 * Derives, through ICU, the locale identifier that a merchant's amounts are formatted with. The
 * current locale supplies the language and other settings; the merchant's country and currency
 * override it where they differ.
 */
#include "payment/webservice/MerchantLocale.h"

#include <unicode/localebuilder.h>
#include <unicode/locid.h>
#include <unicode/ucurr.h>

namespace payment {

std::string currentLocaleIdentifier() {
    return icu::Locale::getDefault().getName();
}

std::string currencyCodeOfLocale(const std::string& identifier) {
    UErrorCode status = U_ZERO_ERROR;
    UChar code[4] = {};
    // The buffer holds three letters and the terminating zero, which ICU leaves out of the
    // returned length.
    const int32_t length = ucurr_forLocale(identifier.c_str(), code, 4, &status);
    if (U_FAILURE(status) || length != 3) {
        return {};
    }
    return {static_cast<char>(code[0]), static_cast<char>(code[1]), static_cast<char>(code[2])};
}

std::string merchantLocaleIdentifier(const std::string& currentIdentifier,
                                     const std::string& currencyCode,
                                     const std::string& countryCode) {
    const icu::Locale current(currentIdentifier.c_str());
    // Both have to match: "de_AT" already trades in EUR, but for a merchant in DE it still becomes
    // "de_DE@currency=EUR".
    if (currencyCodeOfLocale(currentIdentifier) == currencyCode &&
        countryCode == current.getCountry()) {
        return currentIdentifier;
    }
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale merged =
        icu::LocaleBuilder().setLocale(current).setRegion(countryCode).build(status);
    // build reports a malformed country through status, and the currency is then not set at all.
    if (U_SUCCESS(status)) {
        merged.setKeywordValue("currency", currencyCode.c_str(), status);
    }
    // A country or currency the back end wrote oddly never costs the merchant the current
    // locale's formats.
    return U_SUCCESS(status) ? merged.getName() : currentIdentifier;
}

} // namespace payment
