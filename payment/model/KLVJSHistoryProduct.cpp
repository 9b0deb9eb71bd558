/*
 * Binds a product line to its JSON keys. The names differ on the two sides: title is read from
 * "name", amount from "price" and rateVAT from "vat_rate", while the accessors use the property
 * names.
 */
#include "payment/model/KLVJSHistoryProduct.h"

namespace payment {

const TablePtr& KLVJSHistoryProduct::jsonDescriptors() const {
    using D = JSONObjectDescriptor;
    static const TablePtr table = std::make_shared<const DescriptorTable>(DescriptorTable{
        {"title", D::descriptorForStringWithJsonKey("name", true)},
        {"amount", D::descriptorForNumberWithJsonKey("price")},
        {"amountVAT", D::descriptorForNumberWithJsonKey("vat_amount", true)},
        {"rateVAT", D::descriptorForNumberWithJsonKey("vat_rate", true)},
        {"quantityNumber", D::descriptorForNumberWithJsonKey("quantity", true)},
    });
    return table;
}

} // namespace payment
