#pragma once

#include "payment/model/JSONRecord.h"
#include "payment/model/KLVJSHistoryPayoutDeduction.h"

#include <memory>
#include <vector>

namespace payment {

class KLVJSHistoryDetailItem;

// How a transaction is paid out: its instalments and what was deducted.
class KLVJSHistoryPayoutDetail : public JSONRecord<KLVJSHistoryPayoutDetail> {
public:
    static constexpr const char* kClassName = "KLVJSHistoryPayoutDetail";

    const TablePtr& jsonDescriptors() const override;

    std::vector<std::shared_ptr<KLVJSHistoryDetailItem>> installments() const;
    std::vector<std::shared_ptr<KLVJSHistoryPayoutDeduction>> deductions() const {
        return recordArray<KLVJSHistoryPayoutDeduction>("deductions");
    }
};

} // namespace payment
