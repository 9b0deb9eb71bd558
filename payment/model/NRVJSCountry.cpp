/*
 * Binds a country's properties to JSON keys through one shared table; the currency is read as a
 * nested NRVJSCurrency record with its own table.
 */
#include "payment/model/NRVJSCountry.h"

namespace payment {

const TablePtr& NRVJSCountry::jsonDescriptors() const {
    static const TablePtr table = std::make_shared<const DescriptorTable>(DescriptorTable{
        {"isoCode", JSONObjectDescriptor::descriptorForStringWithJsonKey("iso_code")},
        {"currency", JSONObjectDescriptor::descriptorWithJsonKey(
                         "currency", ValueType::record<NRVJSCurrency>(), Value())},
    });
    return table;
}

} // namespace payment
