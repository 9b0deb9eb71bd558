#pragma once

#include "payment/model/JSONRecord.h"
#include "payment/model/OptionalValue.h"

#include <optional>
#include <string>

namespace payment {

// The user's sign-in for card terminals of the acquirer. Kept in memory only; the password never
// reaches a description or a log.
class NRVJSAdyenCredentials : public JSONRecord<NRVJSAdyenCredentials> {
public:
    static constexpr const char* kClassName = "NRVJSAdyenCredentials";

    const TablePtr& jsonDescriptors() const override;

    std::optional<std::string> username() const { return stringValue("username"); }
    void setUsername(const std::optional<std::string>& v) {
        setValue("username", optionalValue(v));
    }
    std::optional<std::string> password() const { return stringValue("password"); }
    void setPassword(const std::optional<std::string>& v) {
        setValue("password", optionalValue(v));
    }
    std::optional<std::string> code() const { return stringValue("code"); }
    void setCode(const std::optional<std::string>& v) { setValue("code", optionalValue(v)); }

    // Lower-case hexadecimal MD5 of "username-password-code": tells whether the credentials
    // changed without keeping them.
    std::string hashString() const;
    // The class name, the username and the code, joined by " - ".
    std::string description() const override;

protected:
    std::string describeProperty(const std::string& name, const Value& value) const override;
};

} // namespace payment
