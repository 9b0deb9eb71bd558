/*
 * Holds a user name, password and merchant code read from JSON, and derives a hash and printable
 * texts from them. The password goes into the hash but is kept out of both description paths.
 */
#include "payment/model/NRVJSAdyenCredentials.h"

#include "payment/model/HashValue.h"

namespace payment {

const TablePtr& NRVJSAdyenCredentials::jsonDescriptors() const {
    using D = JSONObjectDescriptor;
    static const TablePtr table = std::make_shared<const DescriptorTable>(DescriptorTable{
        {"username", D::descriptorForStringWithJsonKey("user")},
        {"password", D::descriptorForStringWithJsonKey("password")},
        {"code", D::descriptorForStringWithJsonKey("merchant_code")},
    });
    return table;
}

// Unset parts count as empty but their separators remain: user "u" and code "m" without a password
// hash the text "u--m".
std::string NRVJSAdyenCredentials::hashString() const {
    return md5String(username().value_or("") + "-" + password().value_or("") + "-" +
                     code().value_or(""));
}

std::string NRVJSAdyenCredentials::description() const {
    return std::string(kClassName) + " - " + username().value_or("") + " - " + code().value_or("");
}

// For any description built from the properties, such as the user details' own.
std::string NRVJSAdyenCredentials::describeProperty(const std::string& name,
                                                    const Value& value) const {
    // An unset password goes on to the base class, so the output still shows whether one was set.
    if (name == "password" && !value.isUnset()) {
        return "(hidden)";
    }
    return NRVJSONObject::describeProperty(name, value);
}

} // namespace payment
