#pragma once

#include "payment/model/JSONRecord.h"
#include "payment/model/OptionalValue.h"

#include <optional>
#include <string>

namespace payment {

// Who asks for a checkout: the app's key and identifier, the currency, and the caller's own
// transaction id and tags.
class NRVJSAffiliate : public JSONRecord<NRVJSAffiliate> {
public:
    static constexpr const char* kClassName = "NRVJSAffiliate";

    const TablePtr& jsonDescriptors() const override;
    // Adds the string tags under "tags" when any tags were given.
    Json proxyForJson() const override;

    std::optional<std::string> key() const { return stringValue("key"); }
    void setKey(const std::optional<std::string>& v) { setValue("key", optionalValue(v)); }
    std::optional<std::string> sourceApplication() const {
        return stringValue("sourceApplication");
    }
    void setSourceApplication(const std::optional<std::string>& v) {
        setValue("sourceApplication", optionalValue(v));
    }
    std::optional<std::string> currencyCode() const { return stringValue("currencyCode"); }
    void setCurrencyCode(const std::optional<std::string>& v) {
        setValue("currencyCode", optionalValue(v));
    }
    std::optional<std::string> foreignTransactionID() const {
        return stringValue("foreignTransactionID");
    }
    void setForeignTransactionID(const std::optional<std::string>& v) {
        setValue("foreignTransactionID", optionalValue(v));
    }

    // Not part of the table: a JSON object of tags, none by default.
    const std::optional<Json>& tagDict() const { return tagDict_; }
    void setTagDict(std::optional<Json> v) { tagDict_ = std::move(v); }

protected:
    // The API key is a credential.
    std::string describeProperty(const std::string& name, const Value& value) const override;

private:
    std::optional<Json> tagDict_;
};

} // namespace payment
