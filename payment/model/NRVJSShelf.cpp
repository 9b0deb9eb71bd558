/*
 * Describes how a shelf maps to JSON, with its products as an array of nested records.
 */
#include "payment/model/NRVJSShelf.h"

#include "payment/model/JSONObjectArrayDescriptor.h"
#include "payment/model/NRVJSONKeyId.h"

namespace payment {

const TablePtr& NRVJSShelf::jsonDescriptors() const {
    using D = JSONObjectDescriptor;
    // Naming NRVJSProduct as the item type brings in that class's own table, which in turn
    // describes the prices, so one shelf spans three levels of records.
    static const TablePtr table = std::make_shared<const DescriptorTable>(DescriptorTable{
        {"identifier", D::descriptorForNumberWithJsonKey(NRVJSONKeyId)},
        {"name", D::descriptorForStringWithDefaultWithJsonKey("name")},
        {"order", D::descriptorForNumberWithJsonKey("order")},
        {"products", JSONObjectArrayDescriptor::descriptorWithJsonKey(
                         "products", ValueType::record<NRVJSProduct>(), Value())},
    });
    return table;
}

} // namespace payment
