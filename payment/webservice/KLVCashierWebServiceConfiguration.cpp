/*
 * Holds the addresses and trust settings of one back-end environment and builds the web links that
 * depend on them. The production configuration starts from built-in values and lets the settings
 * store override them one by one. Dashboard links go through one method that adds the locale, the
 * route and the in-app query, while support and pricing links use the public domain of a country.
 * Country codes are upper-cased both when settings are stored and when a domain is looked up, so
 * the two always meet.
 */
#include "payment/webservice/KLVCashierWebServiceConfiguration.h"

#include "payment/model/JsonAccess.h"
#include "payment/webservice/CurrentLocale.h"
#include "payment/webservice/URLExtensions.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>

namespace payment {

namespace {

// This list both fills the default domain map and limits the lookup, so a country needs an entry
// here to have its own domain. Keep the array size equal to the number of codes: a larger size
// would leave null pointers at the end.
constexpr std::array<const char*, 14> countriesWithDomain{"DE", "AT", "GB", "IE", "ES", "IT", "NL",
                                                          "BE", "FR", "PT", "RU", "BR", "PL", "CH"};

std::string lowerCased(std::string text) {
    // The character is taken as unsigned char because tolower is undefined for negative values,
    // which a plain char can hold.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

std::string upperCased(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::toupper(c)); });
    return text;
}

// Lets a base address be configured with or without its final slash; a path can then be appended
// directly.
std::string withSlash(std::string url) {
    if (url.empty() || url.back() != '/') {
        url += '/';
    }
    return url;
}

std::map<std::string, std::string> placeholderDomains() {
    std::map<std::string, std::string> domains;
    for (const char* country : countriesWithDomain) {
        domains[country] = lowerCased(country) + ".payments.example.com";
    }
    return domains;
}

// An empty text counts as missing, so the result is never empty as long as the fallback is not.
std::string setting(const Json& settings, const char* key, const char* fallback) {
    auto value = stringForKey(settings, key);
    return value && !value->empty() ? *value : fallback;
}

// Members that are not strings are dropped and the rest keep their order; a null pointer gives an
// empty list.
std::vector<std::string> stringsOf(const Json* array) {
    std::vector<std::string> texts;
    if (array) {
        for (const auto& member : *array) {
            if (member.is_string()) {
                texts.push_back(member.get<std::string>());
            }
        }
    }
    return texts;
}

} // namespace

std::optional<KLVCashierWebServiceConfiguration>
KLVCashierWebServiceConfiguration::webServiceConfigurationWithName(
    const std::string& name, const std::string& triangleURLString, const std::string& webURLString,
    const std::string& txgURLString, const std::string& dashboardURLString,
    long configurationIndex) {
    if (name.empty() || triangleURLString.empty() || webURLString.empty() || txgURLString.empty() ||
        dashboardURLString.empty()) {
        return std::nullopt;
    }
    KLVCashierWebServiceConfiguration configuration;
    configuration.name_ = name;
    configuration.triangleURL_ = triangleURLString;
    configuration.webURL_ = webURLString;
    configuration.txgURL_ = txgURLString;
    configuration.dashboardURL_ = dashboardURLString;
    configuration.configurationIndex_ = configurationIndex;
    // The country map is filled here too, so domain lookups work on a configuration made by name
    // alone.
    configuration.setCountryDomains(placeholderDomains(), "payments.example.com");
    return configuration;
}

KLVCashierWebServiceConfiguration
KLVCashierWebServiceConfiguration::webServiceConfigurationForProductionEnv(
    const platform::UserDefaults& defaults) {
    Json settings = defaults.objectForKey("paymentEnvironment").value_or(Json::object());
    // Dereferencing is possible without a check because the name is fixed and setting() puts a
    // non-empty fallback in place of each missing or empty address.
    auto configuration = *webServiceConfigurationWithName(
        "Production", setting(settings, "triangle", "https://api.payments.example.com/api/"),
        setting(settings, "web", "https://www.payments.example.com/"),
        setting(settings, "txg", "https://gateway.payments.example.com"),
        setting(settings, "dashboard", "https://dashboard.payments.example.com"), 0);
    configuration.setPinnedFingerprints(stringsOf(arrayForKey(settings, "pins")));
    configuration.setAuthorityFile(stringForKey(settings, "authorityFile").value_or(""));
    configuration.setOtpClientSecret(stringForKey(settings, "otpClientSecret").value_or(""));
    configuration.setEcommerceMerchantKey(
        stringForKey(settings, "ecommerceMerchantKey").value_or(""));
    // Configured domains are laid over the built-in ones, so naming one country leaves the others
    // as they were. A key "de" replaces the entry for "DE".
    auto domains = placeholderDomains();
    if (const Json* given = dictionaryForKey(settings, "domains")) {
        for (const auto& [country, domain] : given->items()) {
            if (domain.is_string()) {
                domains[upperCased(country)] = domain.get<std::string>();
            }
        }
    }
    configuration.setCountryDomains(std::move(domains),
                                    setting(settings, "defaultDomain", "payments.example.com"));
    return configuration;
}

// Replaces both the map and the default. Keys must be upper case, since the lookup upper-cases the
// code it is given and would miss any other spelling.
void KLVCashierWebServiceConfiguration::setCountryDomains(
    std::map<std::string, std::string> domains, std::string defaultDomain) {
    countryDomains_ = std::move(domains);
    defaultDomain_ = std::move(defaultDomain);
}

std::string KLVCashierWebServiceConfiguration::kelvoDomainForCountryCode(
    const std::optional<std::string>& isoCode) const {
    std::string code = upperCased(isoCode.value_or(""));
    // Being in the map is not enough: a configured "US" entry is stored, but the lookup still
    // gives the default domain because "US" is not in the list.
    bool own = std::find(countriesWithDomain.begin(), countriesWithDomain.end(), code) !=
               countriesWithDomain.end();
    auto domain = countryDomains_.find(code);
    return own && domain != countryDomains_.end() ? domain->second : defaultDomain_;
}

std::string KLVCashierWebServiceConfiguration::dashboardURLForCountryCode(
    const std::optional<std::string>& countryCode, const std::optional<std::string>& route,
    const std::vector<std::string>& queryStrings) const {
    auto locale = CurrentLocale::current();
    std::string language = locale.languageCode.value_or("en");
    // A given country replaces only the region; the language stays that of the current locale.
    // Country "DE" under an English locale gives "en-de".
    std::string country = countryCode ? *countryCode : locale.countryCode.value_or("GB");
    std::string url = withSlash(dashboardURL_) + lowerCased(language) + "-" + lowerCased(country) +
                      "/" + route.value_or("");
    // The in-app marker comes first, so each further item can simply be added with "&". Items are
    // joined as they are and must already be escaped: route "employees" with "c=KLV_OTP" ends in
    // "employees?in_app&c=KLV_OTP".
    std::string query = queryForInApp();
    for (const auto& item : queryStrings) {
        query += "&" + item;
    }
    return url + "?" + query;
}

std::string KLVCashierWebServiceConfiguration::dashboardURLForCountryCode(
    const std::optional<std::string>& countryCode, const std::optional<std::string>& token) const {
    std::vector<std::string> items;
    // Without a token this link carries no "c" item at all, unlike the signup, employee and
    // referral links, which then send "c=KLV_OTP".
    if (token && !token->empty()) {
        items.push_back(queryForToken(token));
    }
    return dashboardURLForCountryCode(countryCode, "account/business", items);
}

std::string
KLVCashierWebServiceConfiguration::dashboardURLForSignupWithLatitude(double latitude,
                                                                     double longitude) const {
    std::vector<std::string> items;
    // Coordinates out of range are left out and the link is still made; NaN fails these
    // comparisons too. The range also bounds the text: the longest, "ll=-90.0000000,-180.0000000",
    // has 27 characters and fits the buffer.
    if (latitude >= -90 && latitude <= 90 && longitude >= -180 && longitude <= 180) {
        char text[64];
        std::snprintf(text, sizeof text, "ll=%.7f,%.7f", latitude, longitude);
        items.emplace_back(text);
    }
    items.push_back(queryForToken(std::nullopt));
    return dashboardURLForCountryCode(std::nullopt, "create-account-apps", items);
}

std::string KLVCashierWebServiceConfiguration::dashboardURLForEmployeeManagement() const {
    return dashboardURLForCountryCode(std::nullopt, "employees", {queryForToken(std::nullopt)});
}

std::string KLVCashierWebServiceConfiguration::dashboardURLForReferralType(long type) const {
    static constexpr std::array<const char*, 4> sources{"icon_regular", "icon_highlighted",
                                                        "account_banner", "account_menu"};
    // The type is an index into the list: 2 gives "account_banner", while -1 or 4 gives "unknown".
    // The sign is tested before the cast to size_t, which would turn a negative type into a huge
    // index.
    std::string source =
        type >= 0 && type < long(sources.size()) ? sources[size_t(type)] : "unknown";
    return dashboardURLForCountryCode(
        std::nullopt, "referrals", {queryForToken(std::nullopt), "referral_app_source=" + source});
}

std::string
KLVCashierWebServiceConfiguration::queryForToken(const std::optional<std::string>& token) {
    // Only an absent token selects KLV_OTP; an empty one is still treated as a token, so callers
    // that want to leave it out must test for that themselves.
    return "c=" + (token ? KLVStringByEscapingForURLArgument(*token) : std::string("KLV_OTP"));
}

std::string KLVCashierWebServiceConfiguration::urlForResetPassword() const {
    return withSlash(dashboardURL_) + "reset_password/";
}

std::string KLVCashierWebServiceConfiguration::urlForSupportForCountryCode(
    const std::optional<std::string>& isoCode) const {
    // The country chooses only the domain; language and locale in the query come from the device's
    // current settings, so the two can differ.
    return "https://" + kelvoDomainForCountryCode(isoCode) + "/support?" +
           queryParamStringLanguageLocale();
}

std::string KLVCashierWebServiceConfiguration::queryParamStringLanguageLocale() {
    return "lang=" + CurrentLocale::klv_preferredLanguage() +
           "&locale=" + CurrentLocale::current().identifier;
}

std::string KLVCashierWebServiceConfiguration::urlForFeeCalculator() const {
    // The domain is looked up for Brazil whatever the user's country is. The fragment has to stay
    // last, because anything after "#" is not sent to the server.
    return "https://" + kelvoDomainForCountryCode("BR") + "/pricing?app#brazil-calculator";
}

// Lists only the name and the four addresses. Keep the credentials out when adding fields, as this
// text is meant for display.
std::string KLVCashierWebServiceConfiguration::description() const {
    return "\n= " + name_ + " =\ntriangle: " + triangleURL_ + "\nwebsite:  " + webURL_ +
           "\ntxg node: " + txgURL_ + "\ndashboard: " + dashboardURL_ + "\n";
}

} // namespace payment
