/*
 * Translates between feature switches and the texts they have in the merchant's settings, using
 * two small tables. Reading accepts three states, while writing is narrower and gives text for
 * only two, so the translation is not symmetric.
 */
#include "payment/webservice/NRVFeature.h"

#include <algorithm>
#include <array>
#include <utility>

namespace payment {
namespace {

// The count must match the rows: with a larger count the spare entries would hold type 0 and a
// null key, and a lookup of 0 would build a string from null.
constexpr std::array<std::pair<NRVFeatureType, const char*>, 7> kFeatureKeys{{
    {NRVFeatureTypeCashPayment, "cash_payment"},
    {NRVFeatureTypeMobilePayment, "mobile_payment"},
    {NRVFeatureTypeReaderPayment, "reader_payment"},
    {NRVFeatureTypeTipping, "tipping"},
    {NRVFeatureTypeAdvancedMode, "advanced_mode"},
    {NRVFeatureTypeBarcodeScanner, "barcode_scanner"},
    {NRVFeatureTypeReferral, "referral"},
}};

constexpr std::array<std::pair<NRVFeatureState, const char*>, 3> kStateTexts{{
    {NRVFeatureStateOn, "ON"},
    {NRVFeatureStateOff, "OFF"},
    {NRVFeatureStateEnforced, "ENFORCED"},
}};

// The states are plain ASCII words; other bytes stay as they are, so they never match.
std::string asciiUppercased(std::string text) {
    // Shifts only a to z, whatever the C locale: 'n' is 110, and 110 - 97 + 65 gives 78, 'N'.
    std::transform(text.begin(), text.end(), text.begin(), [](char c) {
        return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    });
    return text;
}

} // namespace

std::optional<std::string> settingsKeyForFeatureType(NRVFeatureType type) {
    for (const auto& [known, key] : kFeatureKeys) {
        if (known == type) {
            return key;
        }
    }
    return std::nullopt;
}

NRVFeatureState featureStateFromSettingsValue(const Json* value) {
    // The type check has to come before get_ref, which requires the value to hold a string.
    if (value == nullptr || !value->is_string()) {
        return NRVFeatureStateUnavailable;
    }
    const std::string text = asciiUppercased(value->get_ref<const std::string&>());
    for (const auto& [state, stateText] : kStateTexts) {
        // Case is forgiven but spacing is not: "on" becomes "ON" and matches, while "on " ends as
        // Unavailable.
        if (text == stateText) {
            return state;
        }
    }
    return NRVFeatureStateUnavailable;
}

std::optional<std::string> settingsTextForFeatureState(NRVFeatureState state) {
    // Needed because the table also has a row for Enforced; without this check "ENFORCED" would be
    // returned as text to send.
    if (state != NRVFeatureStateOn && state != NRVFeatureStateOff) {
        return std::nullopt;
    }
    for (const auto& [known, text] : kStateTexts) {
        if (known == state) {
            return text;
        }
    }
    return std::nullopt;
}

} // namespace payment
