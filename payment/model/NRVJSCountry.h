/*
 * Gives typed access to a country's code and currency, both held by name in NRVJSONObject rather
 * than in fields here.
 */
#pragma once

#include "payment/model/JSONRecord.h"
#include "payment/model/NRVJSCurrency.h"
#include "payment/model/OptionalValue.h"

#include <memory>
#include <optional>
#include <string>

namespace payment {

// The merchant's country and the currency it trades in.
class NRVJSCountry : public JSONRecord<NRVJSCountry> {
public:
    static constexpr const char* kClassName = "NRVJSCountry";

    const TablePtr& jsonDescriptors() const override;

    std::optional<std::string> isoCode() const { return stringValue("isoCode"); }
    void setIsoCode(const std::optional<std::string>& v) { setValue("isoCode", optionalValue(v)); }
    // The record returned is the one held, so changes made through it show up here too; null when
    // none is set.
    std::shared_ptr<NRVJSCurrency> currency() const {
        return recordValue<NRVJSCurrency>("currency");
    }
    void setCurrency(const std::shared_ptr<NRVJSCurrency>& v) {
        setValue("currency", optionalRecord(v));
    }
};

} // namespace payment
