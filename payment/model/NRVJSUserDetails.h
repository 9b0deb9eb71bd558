/*
 * Gives typed access to the user's names and to a nested credentials record. The names travel as
 * optional texts and the credentials as a shared pointer, so absence is an empty optional for the
 * former and a null pointer for the latter.
 */
#pragma once

#include "payment/model/JSONRecord.h"
#include "payment/model/NRVJSAdyenCredentials.h"
#include "payment/model/OptionalValue.h"

#include <memory>
#include <optional>
#include <string>

namespace payment {

// The logged-in user.
class NRVJSUserDetails : public JSONRecord<NRVJSUserDetails> {
public:
    static constexpr const char* kClassName = "NRVJSUserDetails";

    const TablePtr& jsonDescriptors() const override;

    std::optional<std::string> firstName() const { return stringValue("firstName"); }
    void setFirstName(const std::optional<std::string>& v) {
        setValue("firstName", optionalValue(v));
    }
    std::optional<std::string> lastName() const { return stringValue("lastName"); }
    void setLastName(const std::optional<std::string>& v) {
        setValue("lastName", optionalValue(v));
    }
    std::shared_ptr<NRVJSAdyenCredentials> credentialsAdyen() const {
        return recordValue<NRVJSAdyenCredentials>("credentialsAdyen");
    }
    // A null pointer gives an unset Value. Otherwise the Value made here holds the same
    // credentials object, not a copy of it.
    void setCredentialsAdyen(const std::shared_ptr<NRVJSAdyenCredentials>& v) {
        setValue("credentialsAdyen", optionalRecord(v));
    }
};

} // namespace payment
