/*
 * Gives typed access to a checkout line item, whose values NRVJSONObject holds by property name.
 * An item can be read from JSON through the table or built with customItemWithTitle.
 */
#pragma once

#include "payment/model/JSONRecord.h"
#include "payment/model/OptionalValue.h"

#include <memory>
#include <optional>
#include <string>

namespace payment {

// A free line item of a checkout: a title and a gross amount as decimal text.
class NRVJSCustomItem : public JSONRecord<NRVJSCustomItem> {
public:
    static constexpr const char* kClassName = "NRVJSCustomItem";

    const TablePtr& jsonDescriptors() const override;

    static std::shared_ptr<NRVJSCustomItem> customItemWithTitle(const std::string& title,
                                                                const std::string& gross,
                                                                long long quantity,
                                                                std::optional<long long> vatId);

    std::optional<std::string> title() const { return stringValue("title"); }
    void setTitle(const std::optional<std::string>& v) { setValue("title", optionalValue(v)); }
    // Held as text, so no floating-point rounding touches the amount.
    std::optional<std::string> gross() const { return stringValue("gross"); }
    void setGross(const std::optional<std::string>& v) { setValue("gross", optionalValue(v)); }
    // None after a 0 was read from JSON, as 0 is the default and is held as unset. A decimal is
    // cut, so 2.7 gives 2.
    std::optional<long long> quantity() const { return integerValue("quantity"); }
    void setQuantity(std::optional<long long> v) { setValue("quantity", optionalValue(v)); }
    std::optional<long long> vatId() const { return integerValue("vatId"); }
    void setVatId(std::optional<long long> v) { setValue("vatId", optionalValue(v)); }
};

} // namespace payment
