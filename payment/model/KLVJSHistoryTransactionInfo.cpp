/*
 * Adds the transaction's own four properties to the table of the base history item.
 */
#include "payment/model/KLVJSHistoryTransactionInfo.h"

namespace payment {

const TablePtr& KLVJSHistoryTransactionInfo::jsonDescriptors() const {
    using D = JSONObjectDescriptor;
    // The base table is named by class, since an unqualified call would re-enter this method
    // during initialisation of the static.
    static const TablePtr table = mergedTable(
        KLVJSHistoryBaseItem::jsonDescriptors(),
        {
            {"transactionCode", D::descriptorForStringWithJsonKey("transaction_code", true)},
            {"lastFourDigits", D::descriptorForStringWithJsonKey("last_four_digits", true)},
            {"accountTypeString", D::descriptorForStringWithJsonKey("account_type", true)},
            {"subaccount", D::descriptorForStringWithJsonKey("subaccount", true)},
        });
    return table;
}

} // namespace payment
