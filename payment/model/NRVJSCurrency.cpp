/*
 * Binds a currency's properties to JSON keys through one shared table; the property name travels
 * under the key "description".
 */
#include "payment/model/NRVJSCurrency.h"

namespace payment {

const TablePtr& NRVJSCurrency::jsonDescriptors() const {
    static const TablePtr table = std::make_shared<const DescriptorTable>(DescriptorTable{
        {"code", JSONObjectDescriptor::descriptorForStringWithJsonKey("code")},
        {"name", JSONObjectDescriptor::descriptorForStringWithJsonKey("description")},
    });
    return table;
}

} // namespace payment
