#pragma once

#include "payment/model/HistoryValues.h"
#include "payment/model/JSONRecord.h"
#include "payment/model/KLVJSHistoryCodes.h"

#include <optional>
#include <string>

namespace payment {

// An amount taken off a payout: a refund, a charge-back or a balance.
class KLVJSHistoryPayoutDeduction : public JSONRecord<KLVJSHistoryPayoutDeduction> {
public:
    static constexpr const char* kClassName = "KLVJSHistoryPayoutDeduction";

    const TablePtr& jsonDescriptors() const override;

    std::optional<Decimal> amount() const { return historyAmount(numberValue("amount")); }
    std::optional<std::string> currencyCode() const { return stringValue("currencyCode"); }
    std::optional<std::string> reference() const { return stringValue("reference"); }
    std::optional<std::string> timestampString() const { return stringValue("timestampString"); }
    std::optional<std::string> typeString() const { return stringValue("typeString"); }

    KLVJSHistoryDeductionType type() const {
        return KLVJSHistoryDeductionTypeForString(typeString());
    }
    // Read from the ISO 8601 text on first use and kept.
    std::optional<Date> timestamp() const { return timestamp_.get(timestampString()); }
    void setTimestamp(std::optional<Date> date) { timestamp_.set(date); }

private:
    CachedTimestamp timestamp_;
};

} // namespace payment
