/*
 * Gives typed access to a line item whose values are kept by the base record under property names.
 * The names used by the accessors here have to agree with those in the table that jsonDescriptors
 * returns.
 */
#pragma once

#include "payment/model/JSONRecord.h"
#include "payment/model/OptionalValue.h"

#include <memory>
#include <optional>

namespace payment {

// A line item of a checkout that names a catalogue price.
class NRVJSPriceIdItem : public JSONRecord<NRVJSPriceIdItem> {
public:
    static constexpr const char* kClassName = "NRVJSPriceIdItem";

    const TablePtr& jsonDescriptors() const override;

    static std::shared_ptr<NRVJSPriceIdItem>
    priceIdItemWithPriceId(std::optional<long long> priceId, long long quantity);

    std::optional<long long> priceId() const { return integerValue("priceId"); }
    void setPriceId(std::optional<long long> v) { setValue("priceId", optionalValue(v)); }
    std::optional<long long> quantity() const { return integerValue("quantity"); }
    // Zero and none differ: 0 is stored as the JSON number 0, while none makes an unset Value.
    void setQuantity(std::optional<long long> v) { setValue("quantity", optionalValue(v)); }
};

} // namespace payment
