#pragma once

#include "payment/model/KLVJSHistoryListItem.h"

#include <memory>
#include <vector>

namespace payment {

// One page of the transaction history.
class KLVJSHistoryListResponse : public JSONRecord<KLVJSHistoryListResponse> {
public:
    static constexpr const char* kClassName = "KLVJSHistoryListResponse";

    TablePtr jsonDescriptors() const override;
    // A malformed row is dropped with a log line; the other rows of the page stay.
    static RecordPtr readJson(const Json* json);

    std::vector<std::shared_ptr<KLVJSHistoryListItem>> items() const {
        return recordArray<KLVJSHistoryListItem>("items");
    }
};

} // namespace payment
