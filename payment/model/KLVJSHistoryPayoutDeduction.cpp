/*
 * Binds a payout deduction to its JSON keys. The type and the time are bound as text, from
 * "deduction_type" and "timestamp", and become a code and a date only when the accessors are
 * called.
 */
#include "payment/model/KLVJSHistoryPayoutDeduction.h"

namespace payment {

const TablePtr& KLVJSHistoryPayoutDeduction::jsonDescriptors() const {
    using D = JSONObjectDescriptor;
    static const TablePtr table = std::make_shared<const DescriptorTable>(DescriptorTable{
        {"amount", D::descriptorForNumberWithJsonKey("amount")},
        {"currencyCode", D::descriptorForStringWithJsonKey("currency")},
        {"timestampString", D::descriptorForStringWithJsonKey("timestamp")},
        {"reference", D::descriptorForStringWithJsonKey("reference", true)},
        {"typeString", D::descriptorForStringWithJsonKey("deduction_type", true)},
    });
    return table;
}

} // namespace payment
