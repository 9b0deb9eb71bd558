/*
 * Gives typed access to a currency's code and name, which NRVJSONObject holds under the names of
 * the table.
 */
#pragma once

#include "payment/model/JSONRecord.h"
#include "payment/model/OptionalValue.h"

#include <optional>
#include <string>

namespace payment {

// A currency by its code and its name.
class NRVJSCurrency : public JSONRecord<NRVJSCurrency> {
public:
    static constexpr const char* kClassName = "NRVJSCurrency";

    const TablePtr& jsonDescriptors() const override;

    // Both getters return a copy, or none when the property is unset or holds something other than
    // text.
    std::optional<std::string> code() const { return stringValue("code"); }
    void setCode(const std::optional<std::string>& v) { setValue("code", optionalValue(v)); }
    std::optional<std::string> name() const { return stringValue("name"); }
    void setName(const std::optional<std::string>& v) { setValue("name", optionalValue(v)); }
};

} // namespace payment
