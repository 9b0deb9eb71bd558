/*
 * Supplies the table that ties each property of the merchant's business to its JSON key, with the
 * country as a nested record.
 */
#include "payment/model/NRVJSBusinessDetails.h"

namespace payment {

const TablePtr& NRVJSBusinessDetails::jsonDescriptors() const {
    using D = JSONObjectDescriptor;
    // Built once and shared by all instances. Note that code travels as "merchant_code", not
    // "code"; the country row names NRVJSCountry so that the nested JSON becomes a record of that
    // type.
    static const TablePtr table = std::make_shared<const DescriptorTable>(DescriptorTable{
        {"businessName", D::descriptorForStringWithJsonKey("business_name", true)},
        {"addressLine1", D::descriptorForStringWithJsonKey("address_line_1", true)},
        {"addressLine2", D::descriptorForStringWithJsonKey("address_line_2", true)},
        {"city", D::descriptorForStringWithJsonKey("city", true)},
        {"postCode", D::descriptorForStringWithJsonKey("post_code", true)},
        {"country",
         D::descriptorWithJsonKey("country", ValueType::record<NRVJSCountry>(), Value(), true)},
        {"code", D::descriptorForStringWithJsonKey("merchant_code", true)},
    });
    return table;
}

} // namespace payment
