/*
 * Gives typed access to a product line, with amounts and the VAT rate passing through
 * historyAmount and the quantity offered both raw and as a plain count.
 */
#pragma once

#include "payment/model/HistoryValues.h"
#include "payment/model/JSONRecord.h"

#include <optional>
#include <string>

namespace payment {

// A product line of a payment's breakdown.
class KLVJSHistoryProduct : public JSONRecord<KLVJSHistoryProduct> {
public:
    static constexpr const char* kClassName = "KLVJSHistoryProduct";

    const TablePtr& jsonDescriptors() const override;

    std::optional<std::string> title() const { return stringValue("title"); }
    std::optional<Decimal> amount() const { return historyAmount(numberValue("amount")); }
    std::optional<Decimal> amountVAT() const { return historyAmount(numberValue("amountVAT")); }
    std::optional<Decimal> rateVAT() const { return historyAmount(numberValue("rateVAT")); }
    std::optional<long long> quantityNumber() const { return integerValue("quantityNumber"); }
    // The result is never empty, so a caller that must know whether a quantity was given has to
    // ask quantityNumber.
    unsigned long long quantity() const { return historyCount(quantityNumber()); }
};

} // namespace payment
