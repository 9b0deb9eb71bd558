#pragma once

#include "payment/model/Decimal.h"
#include "payment/model/JSONRecord.h"
#include "payment/model/OptionalValue.h"

#include <memory>
#include <optional>
#include <string>

namespace payment {

// A VAT rate of the catalogue; the rate is the back end's decimal text.
class NRVJSVat : public JSONRecord<NRVJSVat> {
public:
    static constexpr const char* kClassName = "NRVJSVat";

    const TablePtr& jsonDescriptors() const override;
    // Without "default": the back end decides which rate is the default one.
    Json proxyForJson() const override;

    // `tax` becomes the rate's decimal text; not the default rate.
    static std::shared_ptr<NRVJSVat> vatWithLabel(const std::string& label, const Decimal& tax);

    std::optional<long long> identifier() const { return integerValue("identifier"); }
    void setIdentifier(std::optional<long long> v) { setValue("identifier", optionalValue(v)); }
    std::optional<std::string> label() const { return stringValue("label"); }
    void setLabel(const std::optional<std::string>& v) { setValue("label", optionalValue(v)); }
    std::optional<std::string> tax() const { return stringValue("tax"); }
    void setTax(const std::optional<std::string>& v) { setValue("tax", optionalValue(v)); }
    std::optional<bool> defaultVAT() const { return boolValue("defaultVAT"); }
    void setDefaultVAT(std::optional<bool> v) { setValue("defaultVAT", optionalValue(v)); }
};

} // namespace payment
