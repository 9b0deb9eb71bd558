/*
 * Derives the user's language and country from the environment and combines them with the bundle's
 * preferred languages. current() picks one variable and fromPosixName() splits it; the header
 * field needs both sources, the package language just the bundle. Nothing is cached, so each call
 * reads afresh.
 */
#include "payment/webservice/CurrentLocale.h"

#include "platform/foundation/Bundle.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace payment {

CurrentLocale CurrentLocale::fromPosixName(const std::string& name) {
    CurrentLocale locale;
    // Cuts the encoding or modifier: "sr_RS@latin" becomes "sr_RS".
    std::string identifier = name.substr(0, name.find_first_of(".@"));
    if (identifier.empty() || identifier == "C" || identifier == "POSIX") {
        return locale;
    }
    locale.identifier = identifier;
    auto separator = identifier.find('_');
    locale.languageCode = identifier.substr(0, separator);
    // "de_" yields a language but no country.
    if (separator != std::string::npos && separator + 1 < identifier.size()) {
        locale.countryCode = identifier.substr(separator + 1);
    }
    return locale;
}

CurrentLocale CurrentLocale::current() {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        // An empty variable is skipped, but "C" in LC_ALL ends the search with an empty locale.
        if (const char* value = std::getenv(variable); value && *value) {
            return fromPosixName(value);
        }
    }
    return {};
}

std::string CurrentLocale::acceptLanguageHeaderField() {
    auto languages = platform::Bundle::preferredLanguages();
    auto locale = current();
    // Without a country, even known preferred languages give way to the default.
    if (languages.empty() || !locale.languageCode || !locale.countryCode) {
        return "en, en-US;q=0.8";
    }
    return languages.front() + ", " + *locale.languageCode + "-" + *locale.countryCode + ";q=0.8";
}

std::string CurrentLocale::klv_preferredLanguage() {
    auto languages = platform::Bundle::preferredLanguages();
    std::string language = languages.empty() ? std::string() : languages.front();
    language = language.substr(0, language.find('-'));
    std::transform(language.begin(), language.end(), language.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return language.empty() ? "en" : language;
}

} // namespace payment
