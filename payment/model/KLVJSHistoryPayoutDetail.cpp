/*
 * Binds the two lists of a payout, each to its own record class, so that instalments are read as
 * full detail items and deductions as their own smaller record.
 */
#include "payment/model/KLVJSHistoryPayoutDetail.h"

#include "payment/model/JSONObjectArrayDescriptor.h"
#include "payment/model/KLVJSHistoryDetailItem.h"

namespace payment {

const TablePtr& KLVJSHistoryPayoutDetail::jsonDescriptors() const {
    using A = JSONObjectArrayDescriptor;
    static const TablePtr table = std::make_shared<const DescriptorTable>(DescriptorTable{
        {"installments",
         A::descriptorWithJsonKey("installments", ValueType::record<KLVJSHistoryDetailItem>(),
                                  Value(), true)},
        {"deductions",
         A::descriptorWithJsonKey("deductions", ValueType::record<KLVJSHistoryPayoutDeduction>(),
                                  Value(), true)},
    });
    return table;
}

std::vector<std::shared_ptr<KLVJSHistoryDetailItem>>
KLVJSHistoryPayoutDetail::installments() const {
    // Defined here because the header only forward declares the item class, while this file
    // includes its full definition.
    return recordArray<KLVJSHistoryDetailItem>("installments");
}

} // namespace payment
