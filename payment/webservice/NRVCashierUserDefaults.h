#pragma once

#include "payment/model/Decimal.h"
#include "payment/model/KLVCheckoutPreference.h"
#include "payment/model/NRVJSBankDetails.h"
#include "payment/model/NRVJSBusinessDetails.h"
#include "payment/model/NRVJSUserDetails.h"
#include "payment/model/Value.h"
#include "payment/model/ValueType.h"
#include "payment/webservice/NRVCurrencyFormatter.h"
#include "payment/webservice/NRVFeature.h"
#include "payment/webservice/NRVSettingsWriter.h"

#include "platform/ui/Font.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace payment {

// Posted whenever merchant settings are made, for the reader manager: which reader kinds the
// selected checkout preference allows (an unsigned long, 0 without one) and the merchant code
// (a std::string, "unknown" without one).
inline constexpr const char* kZUDReaderManagerNotificationNameWebServiceDidChangeReaderMask =
    "kZUDReaderManagerNotificationNameWebServiceDidChangeReaderMask";
inline constexpr const char* kZUDReaderManagerNotificationKeyReaderMask =
    "kZUDReaderManagerNotificationKeyReaderMask";
inline constexpr const char* kZUDReaderManagerNotificationKeyMerchantCode =
    "kZUDReaderManagerNotificationKeyMerchantCode";

// The logged-in merchant's profile and settings as the back end sent them at login, the values
// derived from them, and single settings written back. Made by the web service from each login
// or details answer and replaced as a whole; used on the main thread.
class NRVCashierUserDefaults : public std::enable_shared_from_this<NRVCashierUserDefaults> {
public:
    using CheckoutPreferences = std::vector<std::shared_ptr<KLVCheckoutPreference>>;
    using ValueCompletion = std::function<void(std::optional<Json> value, bool success)>;
    using BoolCompletion = std::function<void(bool value, bool success)>;
    using PreferenceCompletion =
        std::function<void(std::shared_ptr<KLVCheckoutPreference> selected, bool success)>;
    using SuccessCompletion = std::function<void(bool success)>;

    static constexpr const char* kDefaultUserAliasFontName = "HoeflerText-Italic";
    static constexpr double kUserAliasFontSize = 21;

    // From a login or details answer; none when the answer's business trades in no currency of
    // three letters. `writer` carries settings writes to the back end; it is not kept alive by
    // the record (the web service that writes holds the record), and once it is gone, or without
    // one, every write is refused.
    static std::shared_ptr<NRVCashierUserDefaults>
    initWithJson(const Json* json, std::weak_ptr<NRVSettingsWriter> writer = {});

    void setupDefaults();
    void setupLocale();
    void setupNameForELV();
    void updateSupportedReaders() const;

    std::shared_ptr<NRVJSUserDetails> userDetails() const { return userDetails_; }
    std::shared_ptr<NRVJSBusinessDetails> businessDetails() const { return businessDetails_; }
    std::shared_ptr<NRVJSBankDetails> bankDetails() const { return bankDetails_; }
    // No answer fills the owners; the web service may keep what it sent here.
    const std::optional<Json>& businessOwners() const { return businessOwners_; }
    void setBusinessOwners(std::optional<Json> owners) { businessOwners_ = std::move(owners); }
    const CheckoutPreferences& privateCheckoutPreferences() const { return preferences_; }
    const std::optional<std::string>& merchantNameAndAdressForELV() const { return elvName_; }
    // A locale identifier such as "en_DE@currency=EUR".
    const std::optional<std::string>& locale() const { return locale_; }

    std::optional<std::string> currencyCode() const;
    std::optional<std::string> countryCode() const;
    std::optional<std::string> merchantCode() const;
    std::optional<std::string> userAliasName() const;

    std::unique_ptr<NRVCurrencyFormatter> newCurrencyFormatter() const {
        return newCurrencyFormatterWithCurrencyCode(std::nullopt);
    }
    std::unique_ptr<NRVCurrencyFormatter>
    newCurrencyFormatterWithCurrencyCode(const std::optional<std::string>& code) const;

    bool displayPricesIncludingVAT() const { return boolForKey("include_vat"); }
    std::optional<std::string> userAliasFontName() const { return stringForKey("font_name"); }
    platform::ui::Font userAliasFont() const;
    bool isTerminalModeEnabled() const;
    std::optional<CheckoutPreferences> checkoutPreferences() const;
    std::shared_ptr<KLVCheckoutPreference> selectedCheckoutPreference() const;
    bool canChangeCheckoutPreferences() const;
    // Ascending; none unless every rate is written with a fraction part or an exponent.
    std::optional<std::vector<Decimal>> tippingPreferenceRates() const;
    // The largest single checkout the back end lets this merchant take, in the merchant's
    // currency: "max_checkout_amount", a number or a decimal text above zero; none otherwise.
    std::optional<Decimal> maximumCheckoutAmount() const;
    bool isPrintingSupported() const { return !boolForKey("printers_unavailable"); }
    bool isEmployeeManagementSupported() const { return boolForKey("employees_enabled"); }
    bool isFeeCalculatorSupported() const;
    NRVFeatureState stateForFeatureType(NRVFeatureType type) const;

    // Local settings access; nothing is sent.
    std::optional<Json> objectForKey(const std::string& key) const;
    std::optional<Json> objectForKey(const std::string& key, ValueType type) const;
    // No value (or a JSON null) removes the key.
    void setObject(const std::optional<Json>& value, const std::string& key);
    void removeObjectForKey(const std::string& key) { defaults_.erase(key); }
    std::optional<std::string> stringForKey(const std::string& key) const;
    std::optional<Json> numberForKey(const std::string& key) const;
    long long integerForKey(const std::string& key) const;
    float floatForKey(const std::string& key) const;
    double doubleForKey(const std::string& key) const;
    bool boolForKey(const std::string& key) const;
    void setInteger(long long value, const std::string& key) { setObject(Json(value), key); }
    void setFloat(float value, const std::string& key) { setObject(Json(value), key); }
    void setDouble(double value, const std::string& key) { setObject(Json(value), key); }
    void setBool(bool value, const std::string& key) { setObject(Json(value), key); }
    Json dictionaryRepresentation() const { return defaults_; }
    std::string description() const;

    // Writes back. Completions run later on the main queue, except the early answers that say
    // so, which run at once on the caller's thread. A write the back end refuses never leaves
    // the local value different from the back end's without the caller hearing NO.
    void updateValue(const std::optional<Json>& value, const std::string& key, bool enforcingSync,
                     ValueCompletion completion);
    void updateBoolean(bool value, const std::string& key, bool enforcingSync,
                       BoolCompletion completion);
    void setDisplayPricesIncludingVAT(bool value, BoolCompletion completion);
    void setUserAliasName(const std::string& name, ValueCompletion completion);
    void setUserAliasFontName(const std::string& name, ValueCompletion completion);
    void setSelectedCheckoutPreference(const std::shared_ptr<KLVCheckoutPreference>& preference,
                                       PreferenceCompletion completion);
    void setTippingPreferenceRates(const std::vector<Decimal>& rates, SuccessCompletion completion);
    void setState(NRVFeatureState state, NRVFeatureType type, SuccessCompletion completion);

private:
    NRVCashierUserDefaults() = default;
    void readAnswer(const Json& json);
    const Json* settingsValue(const std::string& key) const;
    NRVFeatureState stateForKey(const char* key) const;
    void settleWrite(const std::string& key, const Json& sent, const std::optional<Json>& previous,
                     bool enforcingSync, const std::optional<Json>& returned,
                     ValueCompletion completion);
    void setAliasValue(const std::string& name, const std::optional<std::string>& current,
                       const char* key, ValueCompletion completion);

    Json defaults_ = Json::object();
    std::shared_ptr<NRVJSUserDetails> userDetails_;
    std::shared_ptr<NRVJSBusinessDetails> businessDetails_;
    std::shared_ptr<NRVJSBankDetails> bankDetails_;
    std::optional<Json> businessOwners_;
    CheckoutPreferences preferences_;
    std::optional<std::string> elvName_;
    std::optional<std::string> locale_;
    std::weak_ptr<NRVSettingsWriter> writer_;
};

} // namespace payment
