#pragma once

#include "payment/model/Date.h"
#include "payment/model/Decimal.h"
#include "payment/model/JSONRecord.h"
#include "payment/model/OptionalValue.h"

#include <optional>
#include <string>

namespace payment {

// The merchant's last transaction, by which the card reader screen recognises a payment that
// already went through.
class KLVJSTransactionSummary : public JSONRecord<KLVJSTransactionSummary> {
public:
    static constexpr const char* kClassName = "KLVJSTransactionSummary";

    const TablePtr& jsonDescriptors() const override;

    std::optional<std::string> statusString() const { return stringValue("statusString"); }
    void setStatusString(const std::optional<std::string>& v) {
        setValue("statusString", optionalValue(v));
    }
    std::optional<std::string> lastDigits() const { return stringValue("lastDigits"); }
    void setLastDigits(const std::optional<std::string>& v) {
        setValue("lastDigits", optionalValue(v));
    }
    std::optional<std::string> timeStampString() const { return stringValue("timeStampString"); }
    void setTimeStampString(const std::optional<std::string>& v) {
        setValue("timeStampString", optionalValue(v));
    }
    std::optional<std::string> amountString() const { return stringValue("amountString"); }
    void setAmountString(const std::optional<std::string>& v) {
        setValue("amountString", optionalValue(v));
    }

    // None when the amount text is no number.
    std::optional<Decimal> decimalAmount() const;
    // The time stamp, parsed on first use and kept.
    std::optional<Date> date() const;
    void setDate(std::optional<Date> date) { date_ = date; }

    // Whether this summary is a successful payment of `amount` with the card whose masked
    // number is given.
    bool successfulCheckoutMatchesAmount(const std::optional<Decimal>& amount,
                                         const std::string& maskedCardNumber) const;

private:
    mutable std::optional<Date> date_;
};

} // namespace payment
