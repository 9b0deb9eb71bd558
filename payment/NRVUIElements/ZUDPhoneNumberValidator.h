#pragma once

#include "payment/NRVUIElements/PhoneRules.h"
#include "payment/model/KLVJSSignupPhoneSpec.h"

#include "platform/foundation/Bundle.h"
#include "platform/ui/AlertView.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace payment {

// Cleans a phone number a merchant typed for a customer, brings it into its international form
// and checks it against per-country numbering rules: those a screen's field sent, or else the
// package bundle's "phonespec.json". Used on the main thread only.
class ZUDPhoneNumberValidator {
public:
    using Rules = PhoneRules;
    using CountryCodeSource = std::function<std::optional<std::string>()>;
    using Number = std::optional<std::string_view>;

    // With no rules (or unusable ones) the rules file of `resources` is read on first use.
    explicit ZUDPhoneNumberValidator(const std::shared_ptr<KLVJSSignupPhoneSpec>& validationRules,
                                     const platform::Bundle& resources = packageResources());
    ZUDPhoneNumberValidator(const ZUDPhoneNumberValidator&) = delete;
    ZUDPhoneNumberValidator& operator=(const ZUDPhoneNumberValidator&) = delete;

    // The package bundle inside the app's resources, where the rules file lives.
    static const platform::Bundle& packageResources();
    // One validator for the process, on the rules file and the merchant's country.
    static ZUDPhoneNumberValidator& sharedInstance();
    // Where the logged-in merchant's country comes from; the web-service layer sets it at
    // start. Without it a validator that has no local rule knows no user country.
    static void setMerchantCountryCodeSource(CountryCodeSource source);

    const std::optional<std::string>& localCountryCode() const { return localCountryCode_; }
    // The rules keyed by lower-case country code, in the order given; read from the file on
    // first use when none were taken.
    const Rules& phoneNumberValidatorRules();

    // The user's country: the local rule's, else the logged-in merchant's.
    std::optional<std::string> countryCode() const;
    bool isValidPhoneNumberStringForUserCountryFromString(Number number);
    // Valid for the user's country, or for some country of the rules.
    bool isValidPhoneNumberString(Number number);
    std::optional<std::string> sanitizedPhoneNumberStringForUserCountryFromString(Number number);
    // The question a screen asks before it sends to a number that is not valid for the user's
    // country: the text-message payment's wording, or the receipt's. Built, not shown.
    platform::ui::AlertView::Ptr alertViewVISAForPhoneNumberString(const std::string& number) {
        return alertViewForPhoneNumberString(number, false);
    }
    platform::ui::AlertView::Ptr alertViewReceiptForPhoneNumberString(const std::string& number) {
        return alertViewForPhoneNumberString(number, true);
    }
    platform::ui::AlertView::Ptr alertViewForPhoneNumberString(const std::string& number,
                                                               bool isReceipt);

    void setupWithValidationRules(const std::shared_ptr<KLVJSSignupPhoneSpec>& validationRules);
    // Digits and "+" only, with the country's international prefix in front of a domestic
    // number; the number unchanged when either argument is none.
    std::optional<std::string> sanitizedPhoneNumberStringFromString(Number number,
                                                                    Number countryCode);
    // Dialled abroad, and to the country itself.
    bool isPhoneNumberWithInternationalPrefixFromString(Number number, Number countryCode);
    // Dialled abroad: a leading "+" or the country's international dial prefix.
    bool isPhoneNumberWithInternationalDialPrefixFromString(Number number, Number countryCode);
    // The first lower-case country, in the rules' order, whose rule accepts the number dialled
    // with its own prefix.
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
