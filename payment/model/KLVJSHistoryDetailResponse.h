/*
 * Gives typed access to a detail answer: the accessors look values up by property name, and the
 * table in the .cpp ties those names to JSON keys.
 */
#pragma once

#include "payment/model/KLVJSHistoryDetailItem.h"
#include "payment/model/KLVJSHistoryTransactionInfo.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace payment {

// One transaction of the history in detail.
class KLVJSHistoryDetailResponse : public JSONRecord<KLVJSHistoryDetailResponse> {
public:
    static constexpr const char* kClassName = "KLVJSHistoryDetailResponse";

    const TablePtr& jsonDescriptors() const override;

    // The lookup takes the property name "info", not the JSON key "transaction_info"; renaming one
    // side only would break the link.
    std::shared_ptr<KLVJSHistoryTransactionInfo> info() const {
        return recordValue<KLVJSHistoryTransactionInfo>("info");
    }
    std::vector<std::shared_ptr<KLVJSHistoryDetailItem>> items() const {
        return recordArray<KLVJSHistoryDetailItem>("items");
    }

    // The first item whose refund reference is `reference`.
    std::shared_ptr<KLVJSHistoryDetailItem>
    detailItemWithRefundReference(const std::optional<std::string>& reference) const;
};

} // namespace payment
