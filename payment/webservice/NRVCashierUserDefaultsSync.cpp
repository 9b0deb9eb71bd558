/*
 * Sends single merchant settings to the back end and brings the local copy in line with the
 * answer. The setters lead to updateValue, which hands one key to the writer; settleWrite then
 * decides which value stays and queues the completion. VAT display, alias and font name show the
 * new value at once and take it back on refusal, while checkout preference, tip rates and feature
 * states change locally only after the back end confirms.
 */
#include "payment/webservice/NRVCashierUserDefaults.h"

#include "payment/webservice/SettingsValue.h"

#include "platform/dispatch/MainQueue.h"

namespace payment {
namespace {

// Rates go out with a fraction part even when whole, since only such numbers read back as rates.
Json ratesJson(const std::vector<Decimal>& rates) {
    Json out = Json::array();
    for (const Decimal& rate : rates) {
        out.push_back(Json(rate.toDouble()));
    }
    return out;
}

bool isChoosable(NRVFeatureState state) {
    return state == NRVFeatureStateOn || state == NRVFeatureStateOff;
}

} // namespace

// With no value, a null or an empty key, nothing is stored or sent and the completion runs at once
// on the caller's thread. A setting therefore cannot be removed through here.
void NRVCashierUserDefaults::updateValue(const std::optional<Json>& value, const std::string& key,
                                         bool enforcingSync, ValueCompletion completion) {
    if (!value || value->is_null() || key.empty()) {
        if (completion) {
            completion(value, false);
        }
        return;
    }
    // Has to be read before the early setObject below, or a refused write would restore the new
    // value instead of the old one.
    const std::optional<Json> previous = objectForKey(key);
    if (!enforcingSync) {
        setObject(value, key);
    }
    const Json sent = *value;
    // The callback owns the record because the web service may replace it before the answer comes.
    // This needs a record already held by a shared_ptr, as initWithJson returns.
    auto self = shared_from_this();
    auto settle = [self, key, sent, previous, enforcingSync,
                   completion](std::optional<Json> settings, std::optional<platform::Error> error) {
        std::optional<Json> returned;
        // Only a non-null value under the same key counts: sending include_vat and getting an
        // empty object back is a refusal, just like an error.
        if (!error && settings && settings->is_object() && settings->contains(key) &&
            !(*settings)[key].is_null()) {
            returned = (*settings)[key];
        }
        self->settleWrite(key, sent, previous, enforcingSync, returned, completion);
    };
    // Without a writer the write still passes through settleWrite, so a value already shown is
    // taken back and the completion is still queued.
    const std::shared_ptr<NRVSettingsWriter> writer = writer_.lock();
    if (!writer) {
        settleWrite(key, sent, previous, enforcingSync, std::nullopt, std::move(completion));
        return;
    }
    writer->updateSettings(Json{{key, sent}}, std::move(settle));
}

void NRVCashierUserDefaults::settleWrite(const std::string& key, const Json& sent,
                                         const std::optional<Json>& previous, bool enforcingSync,
                                         const std::optional<Json>& returned,
                                         ValueCompletion completion) {
    const bool success = returned && settingsValuesEqual(*returned, sent);
    std::optional<Json> answer = returned;
    if (enforcingSync) {
        // Without a previous value setObject removes the key, so a refused first write leaves no
        // entry behind.
        setObject(success ? returned : previous, key);
        answer = objectForKey(key);
    } else if (!success) {
        // The value shown at once must not stay when the back end kept another: the merchant
        // would see a setting that is not in force. A later local change is left alone.
        const std::optional<Json> current = objectForKey(key);
        // Say include_vat went from false to true and was refused: it is still true here, so it
        // returns to false. Had it been changed again meanwhile, it would no longer equal the sent
        // value and would stay.
        if (current && settingsValuesEqual(*current, sent)) {
            setObject(previous, key);
        }
    }
    platform::mainQueue().async([completion, answer, success] {
        if (completion) {
            completion(answer, success);
        }
    });
}

// The flag is false for a missing or non-numeric answer as well as for a setting that is off, so
// it means something only together with success.
void NRVCashierUserDefaults::updateBoolean(bool value, const std::string& key, bool enforcingSync,
                                           BoolCompletion completion) {
    updateValue(Json(value), key, enforcingSync,
                [completion](std::optional<Json> returned, bool success) {
                    if (completion) {
                        const bool flag =
                            returned && isJsonNumber(*returned) && settingsNumberAsBool(*returned);
                        completion(flag, success);
                    }
                });
}

void NRVCashierUserDefaults::setDisplayPricesIncludingVAT(bool value, BoolCompletion completion) {
    updateBoolean(value, "include_vat", false, std::move(completion));
}

void NRVCashierUserDefaults::setUserAliasName(const std::string& name, ValueCompletion completion) {
    setAliasValue(name, userAliasName(), "ZUDDerivedDefaultsUserAliasName", std::move(completion));
}

void NRVCashierUserDefaults::setUserAliasFontName(const std::string& name,
                                                  ValueCompletion completion) {
    setAliasValue(name, userAliasFontName(), "font_name", std::move(completion));
}

void NRVCashierUserDefaults::setAliasValue(const std::string& name,
                                           const std::optional<std::string>& current,
                                           const char* key, ValueCompletion completion) {
    // An absent current value equals no name, not even an empty one, so a first name goes on to
    // updateValue.
    if (current == name) {
        if (completion) {
            completion(Json(name), true);
        }
        return;
    }
    updateValue(Json(name), key, false, std::move(completion));
}

void NRVCashierUserDefaults::setSelectedCheckoutPreference(
    const std::shared_ptr<KLVCheckoutPreference>& preference, PreferenceCompletion completion) {
    const Json* identifier = preference ? preference->identifier() : nullptr;
    if (identifier == nullptr) {
        if (completion) {
            completion(selectedCheckoutPreference(), false);
        }
        return;
    }
    auto self = shared_from_this();
    // When the callback runs, settleWrite has already stored the confirmed identifier or put the
    // old one back, so the selection is looked up afresh.
    updateValue(*identifier, "checkout_preference_id", true,
                [self, completion](std::optional<Json>, bool success) {
                    if (completion) {
                        completion(self->selectedCheckoutPreference(), success);
                    }
                });
}

void NRVCashierUserDefaults::setTippingPreferenceRates(const std::vector<Decimal>& rates,
                                                       SuccessCompletion completion) {
    if (!completion) {
        return;
    }
    // Order counts: with 0.05 and 0.10 stored, passing 0.10 before 0.05 is sent as a change.
    if (tippingPreferenceRates() == rates) {
        completion(true);
        return;
    }
    updateValue(ratesJson(rates), "tip_rates", true,
                [completion](std::optional<Json>, bool success) { completion(success); });
}

void NRVCashierUserDefaults::setState(NRVFeatureState state, NRVFeatureType type,
                                      SuccessCompletion completion) {
    const std::optional<std::string> key = settingsKeyForFeatureType(type);
    if (!completion || !key) {
        return;
    }
    const NRVFeatureState current = stateForFeatureType(type);
    // Checked before isChoosable, so asking for the state a feature already has succeeds even
    // where it cannot be switched.
    if (current == state) {
        completion(true);
        return;
    }
    const std::optional<std::string> text = settingsTextForFeatureState(state);
    if (!isChoosable(current) || !text) {
        completion(false);
        return;
    }
    updateValue(Json(*text), *key, true,
                [completion](std::optional<Json>, bool success) { completion(success); });
}

} // namespace payment
