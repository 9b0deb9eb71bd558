/*
 * Binds the breakdown of a payment to its JSON keys and decides whether a tip was given. Several
 * property names differ from their keys, such as title, which is read from "description", and
 * amountTotal, read from "total".
 */
#include "payment/model/KLVJSHistoryPaymentDetail.h"

#include "payment/model/JSONObjectArrayDescriptor.h"

namespace payment {

const TablePtr& KLVJSHistoryPaymentDetail::jsonDescriptors() const {
    using D = JSONObjectDescriptor;
    static const TablePtr table = std::make_shared<const DescriptorTable>(DescriptorTable{
        {"title", D::descriptorForStringWithJsonKey("description", true)},
        {"amountTotal", D::descriptorForNumberWithJsonKey("total")},
        {"amountSubtotal", D::descriptorForNumberWithJsonKey("subtotal", true)},
        {"amountVAT", D::descriptorForNumberWithJsonKey("vat", true)},
        {"amountTip", D::descriptorForNumberWithJsonKey("tip", true)},
        {"terminalModeNumber", D::descriptorForNumberWithJsonKey("terminal_mode", true)},
        {"paymentTypeString", D::descriptorForStringWithJsonKey("payment_type", true)},
        {"products", JSONObjectArrayDescriptor::descriptorWithJsonKey(
                         "products", ValueType::record<KLVJSHistoryProduct>(), Value(), true)},
    });
    return table;
}

bool KLVJSHistoryPaymentDetail::hasTip() const {
    std::optional<Decimal> tip = amountTip();
    // Presence is tested before the value is dereferenced. The comparison is strict, so a tip
    // equal to a default Decimal does not count.
    return tip && *tip > Decimal();
}

} // namespace payment
