/*
 * Maps the app, id and public key to their JSON keys.
 */
#include "payment/model/KLVJSCheckoutTxGwResultInternal.h"

namespace payment {

const TablePtr& KLVJSCheckoutTxGwResultInternal::jsonDescriptors() const {
    using D = JSONObjectDescriptor;
    // The left-hand names must match those the getters pass to stringValue; the JSON key may
    // differ, as "public_key" does.
    static const TablePtr table = std::make_shared<const DescriptorTable>(DescriptorTable{
        {"appString", D::descriptorForStringWithDefaultWithJsonKey("app")},
        {"idString", D::descriptorForStringWithDefaultWithJsonKey("id")},
        {"publicKey", D::descriptorForStringWithDefaultWithJsonKey("public_key", true)},
    });
    return table;
}

} // namespace payment
