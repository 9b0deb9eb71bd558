// Phone rules as the back end or the package's rules file gives them, and a number a merchant
// typed, through sanitising, validation and the country search.

#include "fuzz/FuzzInput.h"
#include "payment/NRVUIElements/ZUDPhoneNumberValidator.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::silenceLog();
    auto [rules, number] = fuzz::twoTexts(data, size);
    payment::Json json = payment::Json::parse(rules, nullptr, false);
    if (json.is_discarded()) {
        return 0;
    }
    static const platform::Bundle none("/nonexistent");
    payment::ZUDPhoneNumberValidator validator(payment::KLVJSSignupPhoneSpec::initWithJson(json),
                                               none);
    for (const auto& [country, rule] : validator.phoneNumberValidatorRules()) {
        validator.sanitizedPhoneNumberStringFromString(number, country);
        validator.isValidPhoneNumberStringFromString(number, country);
    }
    validator.validCountryCodeForPhoneNumberStringFromString(number);
    validator.alertViewReceiptForPhoneNumberString(number);
    return 0;
}
