#pragma once

#include <optional>
#include <string>

namespace payment {

// The user's locale as the back end and the web links name it, read from the environment
// (LC_ALL, LC_MESSAGES, LANG): "de_AT.UTF-8" is the identifier "de_AT", language "de" and
// country "AT"; "C" and "POSIX" have neither.
struct CurrentLocale {
    std::string identifier;
    std::optional<std::string> languageCode;
    std::optional<std::string> countryCode;

    static CurrentLocale current();
    static CurrentLocale fromPosixName(const std::string& name);

    // "<first preferred language>, <language>-<country>;q=0.8", or "en, en-US;q=0.8" when
    // nothing is known.
    static std::string acceptLanguageHeaderField();
    // The package's language: the first preferred language, lower-cased, up to its first "-";
    // "en" when none is left.
    static std::string klv_preferredLanguage();
};

} // namespace payment
