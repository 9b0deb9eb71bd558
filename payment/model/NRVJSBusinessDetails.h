/*
 * Declares the record of a merchant's business, with typed accessors over the base record's
 * property store. Text fields go through stringValue and the country through recordValue, while
 * the setters wrap optionals and record pointers for the same store. The property names used here
 * must match the left-hand names of the descriptor table.
 */
#pragma once

#include "payment/model/JSONRecord.h"
#include "payment/model/NRVJSCountry.h"
#include "payment/model/OptionalValue.h"

#include <memory>
#include <optional>
#include <string>

namespace payment {

// The merchant's business: its name and address for direct-debit payments, its country and its
// merchant code.
class NRVJSBusinessDetails : public JSONRecord<NRVJSBusinessDetails> {
public:
    static constexpr const char* kClassName = "NRVJSBusinessDetails";

    const TablePtr& jsonDescriptors() const override;

    std::optional<std::string> businessName() const { return stringValue("businessName"); }
    void setBusinessName(const std::optional<std::string>& v) {
        setValue("businessName", optionalValue(v));
    }
    // The two address lines are separate optional fields; nothing here joins or splits them.
    std::optional<std::string> addressLine1() const { return stringValue("addressLine1"); }
    void setAddressLine1(const std::optional<std::string>& v) {
        setValue("addressLine1", optionalValue(v));
    }
    std::optional<std::string> addressLine2() const { return stringValue("addressLine2"); }
    void setAddressLine2(const std::optional<std::string>& v) {
        setValue("addressLine2", optionalValue(v));
    }
    std::optional<std::string> city() const { return stringValue("city"); }
    void setCity(const std::optional<std::string>& v) { setValue("city", optionalValue(v)); }
    std::optional<std::string> postCode() const { return stringValue("postCode"); }
    void setPostCode(const std::optional<std::string>& v) {
        setValue("postCode", optionalValue(v));
    }
    // Returns the nested record as a shared pointer, not as a country code in text form.
    std::shared_ptr<NRVJSCountry> country() const { return recordValue<NRVJSCountry>("country"); }
    void setCountry(const std::shared_ptr<NRVJSCountry>& v) {
        setValue("country", optionalRecord(v));
    }
    // The merchant code, sent as "merchant_code"; it has nothing to do with the post code or the
    // country.
    std::optional<std::string> code() const { return stringValue("code"); }
    void setCode(const std::optional<std::string>& v) { setValue("code", optionalValue(v)); }
};

} // namespace payment
