/*
 * Decides whether typed phone numbers fit per-country rules and rewrites them with an
 * international prefix. A number is reduced to digits and "+", Dialling puts the country's full
 * prefix in front, and the national remainder is matched against the rule's expression. Looking up
 * a rule loads the rules file on first need if setupWithValidationRules has taken none. The user's
 * country comes from the given local rule or from a source function shared by all validators. A
 * missing country or rule makes the validity check for that country fail.
 */
#include "payment/NRVUIElements/ZUDPhoneNumberValidator.h"

#include "payment/NRVUIElements/CountryName.h"
#include "payment/NRVUIElements/KLVSharedResources.h"
#include "payment/model/Keyword.h"
#include "payment/webservice/KLVCheckoutTexts.h"
#include "payment/webservice/KLVPackageResources.h"

#include "platform/foundation/Log.h"

#include <fstream>

namespace payment {

namespace {

// Built on first use, so the source can be set before any validator exists. Until then it is an
// empty function, and countryCode tests for that.
ZUDPhoneNumberValidator::CountryCodeSource& merchantCountryCodeSource() {
    static ZUDPhoneNumberValidator::CountryCodeSource source;
    return source;
}

// An empty prefix matches any text, which is why the checks for a number dialled abroad test the
// dial prefix for emptiness. A text shorter than the prefix does not match.
bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// Characters as the user sees them: UTF-8 continuation bytes do not count.
size_t characterCount(std::string_view text) {
    size_t count = 0;
    for (char c : text) {
        count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }
    return count;
}

// Counts the text as typed, blanks and punctuation included: "+1 2" has four characters and
// passes.
bool isLongEnough(ZUDPhoneNumberValidator::Number number) {
    return number && characterCount(*number) >= 4;
}

// A "+" is kept wherever it stands: "+49 (0)151-23" becomes "+49015123".
std::string digitsAndPlus(std::string_view number) {
    std::string out;
    for (char c : number) {
        if ((c >= '0' && c <= '9') || c == '+') {
            out += c;
        }
    }
    return out;
}

std::string_view trimmedOfBlanks(std::string_view text) {
    size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The parts of a rule the number rewriting uses; absent texts count as empty.
struct Dialling {
    // Members are initialised in declaration order and fullPrefix reads dialPrefix, so dialPrefix
    // has to stay ahead of it. "00" and "49" give "0049".
    std::string dialPrefix;
    std::string trunk;
    std::string fullPrefix;

    explicit Dialling(const KLVJSPhoneValidationRule& rule)
        : dialPrefix(rule.internationalDialPrefix().value_or("")),
          trunk(rule.nationalTrunk().value_or("")),
          fullPrefix(dialPrefix + rule.countryPrefix().value_or("")) {}

    // With dial prefix "00", country prefix "49" and trunk "0", "0151234" loses its trunk and
    // becomes "0049151234"; "+490151234" first becomes "00490151234" and then the same.
    std::string internationalForm(std::string number) const {
        if (startsWith(number, "+")) {
            number = dialPrefix + number.substr(1);
        }
        // A number that already starts with the dial prefix, such as "0043..." to another country,
        // is left alone here. An empty dial prefix matches every number, so none is then treated
        // as domestic.
        if (!startsWith(number, fullPrefix) && !startsWith(number, dialPrefix)) {
            if (trunk.empty()) {
                number = fullPrefix + number;
            } else if (startsWith(number, trunk)) {
                // A number without the trunk gets no prefix, so isValidPhoneNumberStringFromString
                // refuses it.
                number = fullPrefix + number.substr(trunk.size());
            }
        }
        // A trunk written after the country code, as in "+49 (0)151", is dropped.
        if (startsWith(number, fullPrefix + trunk)) {
            number = fullPrefix + number.substr(fullPrefix.size() + trunk.size());
        }
        return number;
    }
};

} // namespace

// Only a reference to the bundle is kept, so the bundle has to outlive the validator.
ZUDPhoneNumberValidator::ZUDPhoneNumberValidator(
    const std::shared_ptr<KLVJSSignupPhoneSpec>& validationRules, const platform::Bundle& resources)
    : resources_(resources) {
    setupWithValidationRules(validationRules);
}

const platform::Bundle& ZUDPhoneNumberValidator::packageResources() {
    // Without the package bundle the rules file is missing, as the validator expects.
    static const platform::Bundle missing(packageResourcesPath());
    const platform::Bundle* package = KLVSharedResourcesBundle();
    return package ? *package : missing;
}

ZUDPhoneNumberValidator& ZUDPhoneNumberValidator::sharedInstance() {
    static ZUDPhoneNumberValidator shared(nullptr);
    return shared;
}

void ZUDPhoneNumberValidator::setMerchantCountryCodeSource(CountryCodeSource source) {
    merchantCountryCodeSource() = std::move(source);
}

void ZUDPhoneNumberValidator::setupWithValidationRules(
    const std::shared_ptr<KLVJSSignupPhoneSpec>& validationRules) {
    if (!validationRules) {
        return;
    }
    // Filled apart from rules_, so a refused list leaves the earlier rules and local country as
    // they were.
    Rules rules;
    for (const auto& rule : validationRules->phoneValidationRules()) {
        std::string code = rule->countryCode().value_or("");
        if (code.empty()) {
            // A list with a rule that names no country is not trusted at all.
            return;
        }
        rules.put(asciiLowercased(code), rule);
    }
    // Even an empty list sets rules_, and the file is then not read.
    rules_ = std::move(rules);
    auto local = validationRules->localPhoneValidationRule();
    localCountryCode_ = local ? local->countryCode() : std::nullopt;
}

void ZUDPhoneNumberValidator::readRulesFile() {
    std::optional<std::filesystem::path> path = resources_.pathForResource("phonespec", "json");
    if (!path) {
        platform::log("phone rules: no phonespec.json in " + resources_.resourcePath().string() +
                      "; no phone number is valid");
        return;
    }
    std::ifstream in(*path, std::ios::binary);
    // The false turns exceptions off: malformed text gives a discarded value instead.
    Json json = Json::parse(in, nullptr, false);
    std::shared_ptr<KLVJSSignupPhoneSpec> spec;
    if (!json.is_discarded()) {
        spec = KLVJSSignupPhoneSpec::initWithJson(&json);
    }
    if (spec) {
        // The file's own country is a sample; the user's country is the merchant's.
        spec->setLocalPhoneValidationRule(nullptr);
        setupWithValidationRules(spec);
    }
    // Still unset after bad JSON, a missing spec or a refused list.
    if (!rules_) {
        platform::log("phone rules: " + path->string() +
                      " holds no usable rules; no phone number is valid");
    }
}

const ZUDPhoneNumberValidator::Rules& ZUDPhoneNumberValidator::phoneNumberValidatorRules() {
    if (!rules_) {
        readRulesFile();
    }
    if (!rules_) {
        // Remembers the failure as an empty set, so the file is not read and the failure not
        // logged again on each lookup. setupWithValidationRules can still replace it.
        rules_.emplace();
    }
    return *rules_;
}

std::shared_ptr<KLVJSPhoneValidationRule> ZUDPhoneNumberValidator::ruleFor(Number countryCode) {
    if (!countryCode) {
        return nullptr;
    }
    // Keys were stored in lower case, so "DE" and "de" find the same rule.
    return phoneNumberValidatorRules().find(asciiLowercased(*countryCode));
}

std::optional<std::string> ZUDPhoneNumberValidator::countryCode() const {
    if (localCountryCode_ && !localCountryCode_->empty()) {
        return localCountryCode_;
    }
    const CountryCodeSource& merchant = merchantCountryCodeSource();
    // Asked anew on each call and not stored, so the answer follows the source.
    return merchant ? merchant() : std::nullopt;
}

bool ZUDPhoneNumberValidator::isValidPhoneNumberStringForUserCountryFromString(Number number) {
    std::optional<std::string> country = countryCode();
    return isValidPhoneNumberStringFromString(number, country);
}

bool ZUDPhoneNumberValidator::isValidPhoneNumberString(Number number) {
    // The user's country also accepts domestic numbers; the other countries need their own
    // international prefix.
    return isValidPhoneNumberStringForUserCountryFromString(number) ||
           validCountryCodeForPhoneNumberStringFromString(number).has_value();
}

std::optional<std::string>
ZUDPhoneNumberValidator::sanitizedPhoneNumberStringForUserCountryFromString(Number number) {
    std::optional<std::string> country = countryCode();
    return sanitizedPhoneNumberStringFromString(number, country);
}

std::optional<std::string>
ZUDPhoneNumberValidator::sanitizedPhoneNumberStringFromString(Number number, Number countryCode) {
    if (!number) {
        return std::nullopt;
    }
    if (!countryCode) {
        return std::string(*number);
    }
    std::string cleaned = digitsAndPlus(*number);
    auto rule = ruleFor(countryCode);
    // A country without a rule gets the cleaned text with no prefix added.
    return rule ? Dialling(*rule).internationalForm(std::move(cleaned)) : cleaned;
}

bool ZUDPhoneNumberValidator::isPhoneNumberWithInternationalDialPrefixFromString(
    Number number, Number countryCode) {
    if (!number) {
        return false;
    }
    // Compared as typed apart from the outer blanks, so "(00)49" does not count as starting with
    // "00".
    std::string_view trimmed = trimmedOfBlanks(*number);
    if (startsWith(trimmed, "+")) {
        return true;
    }
    auto rule = ruleFor(countryCode);
    std::string dialPrefix = rule ? rule->internationalDialPrefix().value_or("") : "";
    return !dialPrefix.empty() && startsWith(trimmed, dialPrefix);
}

bool ZUDPhoneNumberValidator::isPhoneNumberWithInternationalPrefixFromString(Number number,
                                                                             Number countryCode) {
    auto rule = ruleFor(countryCode);
    // The sanitized text alone cannot tell, because a domestic number has the full prefix put in
    // front as well. So the typed text is tested first.
    if (!rule || !isPhoneNumberWithInternationalDialPrefixFromString(number, countryCode)) {
        return false;
    }
    Dialling dialling(*rule);
    std::optional<std::string> sanitized =
        sanitizedPhoneNumberStringFromString(number, countryCode);
    return !dialling.dialPrefix.empty() && sanitized && startsWith(*sanitized, dialling.fullPrefix);
}

std::optional<std::string>
ZUDPhoneNumberValidator::validCountryCodeForPhoneNumberStringFromString(Number number) {
    if (!isLongEnough(number)) {
        return std::nullopt;
    }
    for (const auto& entry : phoneNumberValidatorRules()) {
        const std::string& country = entry.first;
        // The prefix test keeps a domestic number from being claimed by a country whose expression
        // merely happens to fit it.
        if (isPhoneNumberWithInternationalPrefixFromString(number, country) &&
            isValidPhoneNumberStringFromString(number, country)) {
            return country;
        }
    }
    return std::nullopt;
}

bool ZUDPhoneNumberValidator::isValidPhoneNumberStringFromString(Number number,
                                                                 Number countryCode) {
    auto rule = ruleFor(countryCode);
    if (!rule || !isLongEnough(number)) {
        return false;
    }
    std::string sanitized = sanitizedPhoneNumberStringFromString(number, countryCode).value_or("");
    Dialling dialling(*rule);
    if (!startsWith(sanitized, dialling.fullPrefix)) {
        return false;
    }
    // With the prefixes "00" and "49" and trunk "0", "0151 234" is tested as "151234". The
    // expression has to match exactly once; no match or several refuse the number.
    auto expression = rule->nationalNumberRegularExpression();
    return expression &&
           expression->numberOfMatches(sanitized.substr(dialling.fullPrefix.size())) == 1;
}

platform::ui::AlertView::Ptr
ZUDPhoneNumberValidator::alertViewForPhoneNumberString(const std::string& number, bool isReceipt) {
    std::optional<std::string> country = countryCode();
    // A number dialled abroad to another country gets the plain wording; anything dialled at
    // home, or abroad with the user's own prefix, the domestic one.
    bool domestic = !isPhoneNumberWithInternationalDialPrefixFromString(number, country) ||
                    isPhoneNumberWithInternationalPrefixFromString(number, country);
    // Title, message and both buttons each have two keys, with and without the suffix.
    auto text = [&](const std::string& key) {
        return KLVSharedLocalizedString(domestic ? key + "-NoInternationDialPrefix" : key,
                                        &resources_);
    };
    // The language list must not be empty, since front() needs an element.
    const std::string& language = resources_.languages().front();
    std::string message = formatWithArguments(
        text(isReceipt ? "ZUDPaymentSendTextVerifyPhoneAlertMessageReceipt"
                       : "ZUDPaymentSendTextVerifyPhoneAlertMessageVISA"),
        {number, country ? countryDisplayName(*country, language) : std::string()});
    return platform::ui::AlertView::create(
        text("ZUDPaymentSendTextVerifyPhoneAlertTitle"), message, {},
        text("ZUDPaymentSendTextVerifyPhoneAlertButtonEdit"),
        {text("ZUDPaymentSendTextVerifyPhoneAlertButtonConfirm")});
}

} // namespace payment
