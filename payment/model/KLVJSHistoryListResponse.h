#pragma once

#include "payment/model/KLVJSHistoryListItem.h"

#include <memory>
#include <vector>

namespace payment {

// One page of the transaction history. A malformed row is dropped with a log line; the other
// rows of the page stay.
class KLVJSHistoryListResponse : public JSONRecord<KLVJSHistoryListResponse> {
public:
    static constexpr const char* kClassName = "KLVJSHistoryListResponse";

    const TablePtr& jsonDescriptors() const override;

    std::vector<std::shared_ptr<KLVJSHistoryListItem>> items() const {
        return recordArray<KLVJSHistoryListItem>("items");
    }
};

} // namespace payment
