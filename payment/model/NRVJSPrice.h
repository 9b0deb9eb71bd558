#pragma once

#include "payment/model/Decimal.h"
#include "payment/model/JSONRecord.h"
#include "payment/model/OptionalValue.h"

#include <memory>
#include <optional>
#include <string>

namespace payment {

// One price of a product: a net amount as the back end's decimal text.
class NRVJSPrice : public JSONRecord<NRVJSPrice> {
public:
    static constexpr const char* kClassName = "NRVJSPrice";

    const TablePtr& jsonDescriptors() const override;

    static std::shared_ptr<NRVJSPrice> priceWithLabel(const std::string& label,
                                                      const std::string& value);

    std::optional<long long> identifier() const { return integerValue("identifier"); }
    // The identifier as the number it was sent as, for comparing with 7 and 7.0 alike.
    std::optional<double> identifierNumber() const { return doubleValue("identifier"); }
    void setIdentifier(std::optional<long long> v) { setValue("identifier", optionalValue(v)); }
    std::optional<std::string> label() const { return stringValue("label"); }
    void setLabel(const std::optional<std::string>& v) { setValue("label", optionalValue(v)); }
    std::optional<std::string> value() const { return stringValue("value"); }
    void setValue(const std::optional<std::string>& v) {
        NRVJSONObject::setValue("value", optionalValue(v));
    }
    std::optional<long long> productId() const { return integerValue("productId"); }
    void setProductId(std::optional<long long> v) { setValue("productId", optionalValue(v)); }

    // Zero when the amount is unset or not a decimal text.
    Decimal decimalValue() const;

    // The property `value` shares its name with the generic accessors.
    using NRVJSONObject::setValue;
    using NRVJSONObject::value;
};

} // namespace payment
