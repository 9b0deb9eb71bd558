#include "payment/model/NRVJSCurrency.h"

namespace payment {

TablePtr NRVJSCurrency::jsonDescriptors() const {
    return std::make_shared<const DescriptorTable>(DescriptorTable{
        {"code", JSONObjectDescriptor::descriptorForStringWithJsonKey("code")},
        {"name", JSONObjectDescriptor::descriptorForStringWithJsonKey("description")},
    });
}

} // namespace payment
