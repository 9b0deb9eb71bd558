/*
 * Keeps what a login answer says about a merchant and answers typed questions about it. The
 * settings are held as one JSON object in defaults_, beside the records for user, business and
 * bank and the list of checkout preferences. initWithJson reads the answer, derives the locale and
 * the ELV name, checks the currency and then announces the reader mask, in that order. Feature
 * questions go through stateForFeatureType, and the plain getters through settingsValue, so a
 * missing setting is handled in one place.
 */
#include "payment/webservice/NRVCashierUserDefaults.h"

#include "payment/model/JsonAccess.h"
#include "payment/model/Keyword.h"
#include "payment/model/RecordArray.h"
#include "payment/webservice/MerchantLocale.h"
#include "payment/webservice/SettingsValue.h"

#include "platform/foundation/NotificationCenter.h"

#include <algorithm>
#include <limits>
#include <sstream>

namespace payment {
namespace {

bool isNonEmpty(const std::optional<std::string>& text) {
    return text && !text->empty();
}

std::string descriptionOf(const std::shared_ptr<NRVJSONObject>& record) {
    return record ? record->description() : "(null)";
}

} // namespace

// Returns null unless the merchant's currency code is three bytes long. A null or non-object
// answer ends the same way, because without business details there is no currency.
std::shared_ptr<NRVCashierUserDefaults>
NRVCashierUserDefaults::initWithJson(const Json* json, std::weak_ptr<NRVSettingsWriter> writer) {
    std::shared_ptr<NRVCashierUserDefaults> defaults(new NRVCashierUserDefaults());
    defaults->writer_ = std::move(writer);
    if (json != nullptr && json->is_object()) {
        defaults->readAnswer(*json);
    }
    // Comes after readAnswer because the locale and the ELV name are built from the business
    // details, and the font is filled in only if the settings named none.
    defaults->setupDefaults();
    const std::optional<std::string> currency = defaults->currencyCode();
    if (!currency || currency->size() != 3) {
        return nullptr;
    }
    // Comes after the currency check, so an account that is turned away does not change the
    // readers in use.
    defaults->updateSupportedReaders();
    return defaults;
}

void NRVCashierUserDefaults::readAnswer(const Json& json) {
    if (const Json* settings = dictionaryForKey(json, "settings")) {
        defaults_ = *settings;
    }
    // Looks a member up with find, because operator[] on a const JSON object requires the key to
    // exist. An absent member becomes a null pointer for the record factories below.
    const auto member = [&json](const char* key) -> const Json* {
        const auto found = json.find(key);
        return found == json.end() ? nullptr : &*found;
    };
    userDetails_ = NRVJSUserDetails::initWithJson(member("user"));
    businessDetails_ = NRVJSBusinessDetails::initWithJson(member("business"));
    bankDetails_ = NRVJSBankDetails::initWithJson(member("bank"));
    const Json* preferences = arrayForKey(json, "checkout_preferences");
    // An absent or empty list leaves preferences_ as it is, so the code that walks it simply finds
    // nothing.
    if (preferences != nullptr && !preferences->empty()) {
        preferences_ = arrayWithJson<KLVCheckoutPreference>(preferences);
    }
}

void NRVCashierUserDefaults::setupDefaults() {
    if (!userAliasFontName()) {
        setObject(Json(kDefaultUserAliasFontName), "font_name");
    }
    setupLocale();
    setupNameForELV();
}

void NRVCashierUserDefaults::setupLocale() {
    const std::optional<std::string> currency = currencyCode();
    const std::optional<std::string> country = countryCode();
    // Without both codes locale_ stays unset, and newCurrencyFormatterWithCurrencyCode falls back
    // to the device's current locale.
    if (!isNonEmpty(currency) || !isNonEmpty(country)) {
        return;
    }
    locale_ = merchantLocaleIdentifier(currentLocaleIdentifier(), *currency, *country);
}

// Builds the merchant's one-line name and address. Name, first address line and city are required,
// and if one of them is missing or empty elvName_ is left unset and not half filled.
void NRVCashierUserDefaults::setupNameForELV() {
    if (!businessDetails_) {
        return;
    }
    const auto name = businessDetails_->businessName();
    const auto line1 = businessDetails_->addressLine1();
    const auto city = businessDetails_->city();
    if (!isNonEmpty(name) || !isNonEmpty(line1) || !isNonEmpty(city)) {
        return;
    }
    const auto line2 = businessDetails_->addressLine2();
    const auto postCode = businessDetails_->postCode();
    // The signature screen prints it as one line; the trailing blank is part of the text.
    std::string text = *name + ", " + *line1;
    if (isNonEmpty(line2)) {
        text += ", " + *line2;
    }
    text += ", ";
    if (isNonEmpty(postCode)) {
        text += *postCode + " ";
    }
    // With the name "Cafe", first line "Main St 1", no second line, post code "10115" and city
    // "Berlin", the result is "Cafe, Main St 1, 10115 Berlin ". Without the post code it is "Cafe,
    // Main St 1, Berlin ".
    elvName_ = text + *city + " ";
}

// Tells observers which readers the selected checkout preference allows. With no selection a mask
// of 0 is still posted, so a mask announced earlier does not stay in force.
void NRVCashierUserDefaults::updateSupportedReaders() const {
    const std::shared_ptr<KLVCheckoutPreference> selected = selectedCheckoutPreference();
    const unsigned long mask = selected ? static_cast<unsigned long>(selected->readerMask()) : 0;
    platform::Notification notification{
        kZUDReaderManagerNotificationNameWebServiceDidChangeReaderMask, nullptr, {}};
    notification.userInfo[kZUDReaderManagerNotificationKeyReaderMask] = mask;
    notification.userInfo[kZUDReaderManagerNotificationKeyMerchantCode] =
        merchantCode().value_or("unknown");
    platform::NotificationCenter::defaultCenter().post(notification);
}

// Each link from business to country to currency may be absent, and a gap at any point gives no
// code. initWithJson relies on this when it checks the currency.
std::optional<std::string> NRVCashierUserDefaults::currencyCode() const {
    const auto country = businessDetails_ ? businessDetails_->country() : nullptr;
    const auto currency = country ? country->currency() : nullptr;
    return currency ? currency->code() : std::nullopt;
}

std::optional<std::string> NRVCashierUserDefaults::countryCode() const {
    const auto country = businessDetails_ ? businessDetails_->country() : nullptr;
    return country ? country->isoCode() : std::nullopt;
}

std::optional<std::string> NRVCashierUserDefaults::merchantCode() const {
    return businessDetails_ ? businessDetails_->code() : std::nullopt;
}

std::optional<std::string> NRVCashierUserDefaults::userAliasName() const {
    return businessDetails_ ? businessDetails_->businessName() : std::nullopt;
}

std::unique_ptr<NRVCurrencyFormatter> NRVCashierUserDefaults::newCurrencyFormatterWithCurrencyCode(
    const std::optional<std::string>& code) const {
    auto formatter =
        std::make_unique<NRVCurrencyFormatter>(locale_.value_or(currentLocaleIdentifier()));
    // The locale brings a currency of its own, which is replaced only by a different three-byte
    // code. If the locale gives "EUR", the code "USD" replaces it, while "US" or no code leaves
    // "EUR".
    if (code && code->size() == 3 && *code != formatter->currencyCode()) {
        formatter->setCurrencyCode(*code);
    }
    return formatter;
}

platform::ui::Font NRVCashierUserDefaults::userAliasFont() const {
    // The font system stands in a face of its own for a family it lacks, so a missing family
    // needs no check here.
    return platform::ui::Font::named(userAliasFontName().value_or(kDefaultUserAliasFontName),
                                     kUserAliasFontSize);
}

// This is the opposite of advanced mode: it is false when that feature is on or enforced, and true
// otherwise, including when the feature is unavailable.
bool NRVCashierUserDefaults::isTerminalModeEnabled() const {
    const NRVFeatureState state = stateForFeatureType(NRVFeatureTypeAdvancedMode);
    return state != NRVFeatureStateEnforced && state != NRVFeatureStateOn;
}

std::optional<NRVCashierUserDefaults::CheckoutPreferences>
NRVCashierUserDefaults::checkoutPreferences() const {
    // No value means the feature is unavailable. An empty list means that the feature exists but
    // the answer brought no preferences.
    if (stateForFeatureType(NRVFeatureTypeReaderPayment) == NRVFeatureStateUnavailable) {
        return std::nullopt;
    }
    return preferences_;
}

std::shared_ptr<KLVCheckoutPreference> NRVCashierUserDefaults::selectedCheckoutPreference() const {
    const NRVFeatureState state = stateForFeatureType(NRVFeatureTypeReaderPayment);
    const Json* identifier = settingsValue("checkout_preference_id");
    // A selection counts only while reader payment is on or enforced and the stored id is a
    // number. Otherwise the merchant has no selected preference, even if the list has entries.
    if ((state != NRVFeatureStateEnforced && state != NRVFeatureStateOn) || identifier == nullptr ||
        !isJsonNumber(*identifier)) {
        return nullptr;
    }
    // With a stored id of 2 and preferences 1 and 2, the second is returned. An id that matches
    // none of them gives null, not the first entry.
    for (const auto& preference : preferences_) {
        const Json* own = preference->identifier();
        if (own != nullptr && numbersEqual(*own, *identifier)) {
            return preference;
        }
    }
    return nullptr;
}

bool NRVCashierUserDefaults::canChangeCheckoutPreferences() const {
    // A feature is open to choice only when it is on or off. Enforced and unavailable are settled
    // for the merchant.
    const auto choosable = [this](NRVFeatureType type) {
        const NRVFeatureState state = stateForFeatureType(type);
        return state == NRVFeatureStateOn || state == NRVFeatureStateOff;
    };
    // Reader payment also needs at least two preferences, since with one there is nothing to
    // choose between. Mobile and cash payment count on their own.
    return choosable(NRVFeatureTypeMobilePayment) || choosable(NRVFeatureTypeCashPayment) ||
           (choosable(NRVFeatureTypeReaderPayment) && preferences_.size() > 1);
}

std::optional<std::vector<Decimal>> NRVCashierUserDefaults::tippingPreferenceRates() const {
    const Json* rates = settingsValue("tip_rates");
    if (rates == nullptr || !rates->is_array()) {
        return std::nullopt;
    }
    std::vector<Decimal> out;
    for (const Json& rate : *rates) {
        // Only numbers stored as JSON floats are taken, and one unsuitable entry voids the whole
        // list. [0.1, 0.05] gives 0.05 and 0.1, whereas [0.1, 1] gives no value because 1 is an
        // integer.
        const std::optional<Decimal> exact =
            rate.is_number_float() ? Decimal::fromJson(rate) : std::nullopt;
        if (!exact) {
            return std::nullopt;
        }
        out.push_back(*exact);
    }
    // Sorted from lowest to highest, so callers need not depend on the order in the settings.
    std::sort(out.begin(), out.end());
    return out;
}

std::optional<Decimal> NRVCashierUserDefaults::maximumCheckoutAmount() const {
    const Json* limit = settingsValue("max_checkout_amount");
    if (limit == nullptr || limit->is_boolean()) {
        return std::nullopt;
    }
    // The limit may be stored as text or as a number, so both "500" and 500 are read.
    const std::optional<Decimal> amount =
        limit->is_string() ? Decimal::parse(limit->get<std::string>()) : Decimal::fromJson(*limit);
    // Zero and negative limits are reported as no value, so a caller that gets an amount can count
    // on its being above zero.
    if (!amount || amount->isZero() || amount->isNegative()) {
        return std::nullopt;
    }
    return amount;
}

bool NRVCashierUserDefaults::isFeeCalculatorSupported() const {
    const std::optional<std::string> country = countryCode();
    // Lowercased first, so "BR" and "br" both match. An absent country gives false.
    return country && asciiLowercased(*country) == "br";
}

// A type without a settings key is unavailable. For a type with a key the lookup may give null,
// and featureStateFromSettingsValue decides what an absent setting means.
NRVFeatureState NRVCashierUserDefaults::stateForFeatureType(NRVFeatureType type) const {
    const std::optional<std::string> key = settingsKeyForFeatureType(type);
    return key ? featureStateFromSettingsValue(settingsValue(*key)) : NRVFeatureStateUnavailable;
}

// Returns a pointer into defaults_, or null when the key is absent. Do not keep it across
// setObject or a removal, which may replace or destroy the value.
const Json* NRVCashierUserDefaults::settingsValue(const std::string& key) const {
    const auto found = defaults_.find(key);
    return found == defaults_.end() ? nullptr : &*found;
}

// Returns a copy, so unlike settingsValue the result stays valid when the settings change.
std::optional<Json> NRVCashierUserDefaults::objectForKey(const std::string& key) const {
    const Json* value = settingsValue(key);
    return value ? std::optional<Json>(*value) : std::nullopt;
}

std::optional<Json> NRVCashierUserDefaults::objectForKey(const std::string& key,
                                                         ValueType type) const {
    const Json* value = settingsValue(key);
    // A value of another type is treated like a missing one, so callers need no type check of
    // their own.
    return value && type.matchesJson(*value) ? std::optional<Json>(*value) : std::nullopt;
}

void NRVCashierUserDefaults::setObject(const std::optional<Json>& value, const std::string& key) {
    // Setting nothing or a JSON null removes the key, so a null is not stored through this method
    // and a later read finds the key absent.
    if (!value || value->is_null()) {
        removeObjectForKey(key);
        return;
    }
    defaults_[key] = *value;
}

std::optional<std::string> NRVCashierUserDefaults::stringForKey(const std::string& key) const {
    const Json* value = settingsValue(key);
    return value && value->is_string() ? std::optional<std::string>(value->get<std::string>())
                                       : std::nullopt;
}

// Hands the number out as JSON, which leaves the choice of conversion to the integer, double and
// bool getters.
std::optional<Json> NRVCashierUserDefaults::numberForKey(const std::string& key) const {
    return objectForKey(key, ValueType::number());
}

// Gives 0 when the setting is absent or not a number, which looks the same as a stored 0. Use
// numberForKey where the difference matters.
long long NRVCashierUserDefaults::integerForKey(const std::string& key) const {
    const auto number = numberForKey(key);
    return number ? settingsNumberAsInteger(*number) : 0;
}

float NRVCashierUserDefaults::floatForKey(const std::string& key) const {
    // Beyond float's range the conversion would be undefined; hold it at the ends instead.
    constexpr double kMax = std::numeric_limits<float>::max();
    // A stored 1e39 comes back as about 3.4e38, the largest float, and -1e39 as its negative.
    return static_cast<float>(std::clamp(doubleForKey(key), -kMax, kMax));
}

double NRVCashierUserDefaults::doubleForKey(const std::string& key) const {
    const auto number = numberForKey(key);
    return number ? settingsNumberAsDouble(*number) : 0.0;
}

bool NRVCashierUserDefaults::boolForKey(const std::string& key) const {
    const auto number = numberForKey(key);
    // An absent setting reads as false, as does one that is not a number.
    return number && settingsNumberAsBool(*number);
}

std::string NRVCashierUserDefaults::description() const {
    std::ostringstream out;
    out << "<NRVCashierUserDefaults: " << static_cast<const void*>(this) << ">"
        << "\nsettings: " << defaults_.dump(-1, ' ', false, Json::error_handler_t::replace)
        << "\nuser: " << descriptionOf(userDetails_)
        << "\nbusiness: " << descriptionOf(businessDetails_)
        << "\nbank: " << descriptionOf(bankDetails_)
        << "\nELV name: " << elvName_.value_or("(null)");
    return out.str();
}

} // namespace payment
