/*
 * Reads a detail answer into its items and transaction facts through one descriptor table, and
 * searches those items for a refund reference.
 */
#include "payment/model/KLVJSHistoryDetailResponse.h"

#include "payment/model/JSONObjectArrayDescriptor.h"

namespace payment {

const TablePtr& KLVJSHistoryDetailResponse::jsonDescriptors() const {
    static const TablePtr table = std::make_shared<const DescriptorTable>(DescriptorTable{
        {"items", JSONObjectArrayDescriptor::descriptorWithJsonKey(
                      "items", ValueType::record<KLVJSHistoryDetailItem>(), Value(), true)},
        {"info",
         JSONObjectDescriptor::descriptorWithJsonKey(
             "transaction_info", ValueType::record<KLVJSHistoryTransactionInfo>(), Value())},
    });
    return table;
}

std::shared_ptr<KLVJSHistoryDetailItem> KLVJSHistoryDetailResponse::detailItemWithRefundReference(
    const std::optional<std::string>& reference) const {
    // Without this test a missing reference would equal the missing reference of some refund,
    // since two empty optionals compare equal, and the wrong item would be returned.
    if (!reference) {
        return nullptr;
    }
    for (const auto& item : items()) {
        auto refund = item->refundDetail();
        if (refund && refund->reference() == reference) {
            return item;
        }
    }
    return nullptr;
}

} // namespace payment
