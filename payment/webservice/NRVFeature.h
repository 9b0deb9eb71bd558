#pragma once

#include "payment/model/Value.h"

#include <optional>
#include <string>

namespace payment {

// The merchant's feature switches, each kept under its own settings key.
enum NRVFeatureType : long {
    NRVFeatureTypeCashPayment = 1,
    NRVFeatureTypeMobilePayment = 2,
    NRVFeatureTypeReaderPayment = 3,
    NRVFeatureTypeTipping = 4,
    NRVFeatureTypeAdvancedMode = 5,
    NRVFeatureTypeBarcodeScanner = 6,
    NRVFeatureTypeReferral = 7,
};

// What the back end allows for one feature. Only On and Off are the merchant's to choose.
enum NRVFeatureState : long {
    NRVFeatureStateUnavailable = 0,
    NRVFeatureStateEnforced = 1,
    NRVFeatureStateOn = 2,
    NRVFeatureStateOff = 3,
};

// The settings key of a feature; none for a number outside the list.
std::optional<std::string> settingsKeyForFeatureType(NRVFeatureType type);

// The state a settings value stands for: its text upper-cased, exactly "ON", "OFF" or
// "ENFORCED"; anything else (also no value or a value that is not text) is Unavailable.
NRVFeatureState featureStateFromSettingsValue(const Json* value);

// The text a state is sent as; only On and Off have one.
std::optional<std::string> settingsTextForFeatureState(NRVFeatureState state);

} // namespace payment
