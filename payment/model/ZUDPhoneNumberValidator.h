#pragma once

#include "payment/model/KLVJSPhoneValidationRule.h"
#include "payment/model/KLVJSSignupPhoneSpec.h"

#include "platform/foundation/Bundle.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace payment {

// Cleans a phone number a merchant typed for a customer, brings it into its international form
// and checks it against per-country numbering rules: those a screen's field sent, or else the
// package's "phonespec.json". Used on the main thread only.
class ZUDPhoneNumberValidator {
public:
    using Rules = std::map<std::string, std::shared_ptr<KLVJSPhoneValidationRule>>;
    using CountryCodeSource = std::function<std::optional<std::string>()>;
    using Number = std::optional<std::string_view>;

    // With no rules (or unusable ones) the rules file of `resources` is read on first use.
    explicit ZUDPhoneNumberValidator(
        const std::shared_ptr<KLVJSSignupPhoneSpec>& validationRules,
        const platform::Bundle& resources = platform::Bundle::mainBundle());
    ZUDPhoneNumberValidator(const ZUDPhoneNumberValidator&) = delete;
    ZUDPhoneNumberValidator& operator=(const ZUDPhoneNumberValidator&) = delete;

    // One validator for the process, on the rules file and the merchant's country.
    static ZUDPhoneNumberValidator& sharedInstance();
    // Where the logged-in merchant's country comes from; the web-service layer sets it at
    // start. Without it a validator that has no local rule knows no user country.
    static void setMerchantCountryCodeSource(CountryCodeSource source);

    const std::optional<std::string>& localCountryCode() const { return localCountryCode_; }
    // The rules keyed by lower-case country code; read from the file on first use when none
    // were taken.
    const Rules& phoneNumberValidatorRules();

    // The user's country: the local rule's, else the logged-in merchant's.
    std::optional<std::string> countryCode() const;
    bool isValidPhoneNumberStringForUserCountryFromString(Number number);
    // Valid for the user's country, or for some country of the rules.
    bool isValidPhoneNumberString(Number number);
    std::optional<std::string> sanitizedPhoneNumberStringForUserCountryFromString(Number number);

    void setupWithValidationRules(const std::shared_ptr<KLVJSSignupPhoneSpec>& validationRules);
    // Digits and "+" only, with the country's international prefix in front of a domestic
    // number; the number unchanged when either argument is none.
    std::optional<std::string> sanitizedPhoneNumberStringFromString(Number number,
                                                                    Number countryCode);
    // Dialled abroad, and to the country itself.
    bool isPhoneNumberWithInternationalPrefixFromString(Number number, Number countryCode);
    // Dialled abroad: a leading "+" or the country's international dial prefix.
    bool isPhoneNumberWithInternationalDialPrefixFromString(Number number, Number countryCode);
    // A lower-case country whose rule accepts the number dialled with its own prefix.
    std::optional<std::string> validCountryCodeForPhoneNumberStringFromString(Number number);
    bool isValidPhoneNumberStringFromString(Number number, Number countryCode);

private:
    std::shared_ptr<KLVJSPhoneValidationRule> ruleFor(Number countryCode);
    void readRulesFile();

    const platform::Bundle& resources_;
    std::optional<Rules> rules_;
    std::optional<std::string> localCountryCode_;
};

} // namespace payment
