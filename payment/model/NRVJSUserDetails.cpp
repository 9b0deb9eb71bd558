/*
 * Describes how the user's names and nested payment credentials map to JSON.
 */
#include "payment/model/NRVJSUserDetails.h"

namespace payment {

const TablePtr& NRVJSUserDetails::jsonDescriptors() const {
    using D = JSONObjectDescriptor;
    // The credentials entry names its record class, so the nested object is typed as
    // NRVJSAdyenCredentials and not as plain JSON.
    static const TablePtr table = std::make_shared<const DescriptorTable>(DescriptorTable{
        {"firstName", D::descriptorForStringWithJsonKey("first_name", true)},
        {"lastName", D::descriptorForStringWithJsonKey("last_name", true)},
        {"credentialsAdyen",
         D::descriptorWithJsonKey("credentials_adyen", ValueType::record<NRVJSAdyenCredentials>(),
                                  Value(), true)},
    });
    return table;
}

} // namespace payment
