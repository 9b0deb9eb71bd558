#include "payment/model/KLVJSCheckoutTxGwResultInternal.h"

namespace payment {

TablePtr KLVJSCheckoutTxGwResultInternal::jsonDescriptors() const {
    using D = JSONObjectDescriptor;
    return std::make_shared<const DescriptorTable>(DescriptorTable{
        {"appString", D::descriptorForStringWithDefaultWithJsonKey("app")},
        {"idString", D::descriptorForStringWithDefaultWithJsonKey("id")},
        {"publicKey", D::descriptorForStringWithDefaultWithJsonKey("public_key", true)},
    });
}

} // namespace payment
