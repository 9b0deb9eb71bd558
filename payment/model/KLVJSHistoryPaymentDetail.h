/*
 * Offers a payment's breakdown as typed values over the stored properties. Amounts pass through
 * historyAmount and remain optional, while the payment type and the terminal mode are derived on
 * each call from their raw accessors, so nothing is cached here.
 */
#pragma once

#include "payment/model/HistoryValues.h"
#include "payment/model/JSONRecord.h"
#include "payment/model/KLVJSHistoryCodes.h"
#include "payment/model/KLVJSHistoryProduct.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace payment {

// How a transaction's total breaks down: products, VAT and tip.
class KLVJSHistoryPaymentDetail : public JSONRecord<KLVJSHistoryPaymentDetail> {
public:
    static constexpr const char* kClassName = "KLVJSHistoryPaymentDetail";

    const TablePtr& jsonDescriptors() const override;

    std::optional<std::string> title() const { return stringValue("title"); }
    std::optional<Decimal> amountVAT() const { return historyAmount(numberValue("amountVAT")); }
    std::optional<Decimal> amountTip() const { return historyAmount(numberValue("amountTip")); }
    std::optional<Decimal> amountTotal() const { return historyAmount(numberValue("amountTotal")); }
    std::optional<Decimal> amountSubtotal() const {
        return historyAmount(numberValue("amountSubtotal"));
    }
    std::vector<std::shared_ptr<KLVJSHistoryProduct>> products() const {
        return recordArray<KLVJSHistoryProduct>("products");
    }
    // The table binds this as a number but it is read as a truth value; empty means that no value
    // is available.
    std::optional<bool> terminalModeNumber() const { return boolValue("terminalModeNumber"); }
    std::optional<std::string> paymentTypeString() const {
        return stringValue("paymentTypeString");
    }

    // Missing text is passed on too, so the conversion function decides which code stands for it.
    KLVJSHistoryItemPaymentType paymentType() const {
        return KLVJSHistoryItemPaymentTypeForString(paymentTypeString());
    }
    // A missing value counts as false; use terminalModeNumber to tell it from a false that was
    // sent.
    bool isTerminalMode() const { return terminalModeNumber().value_or(false); }
    bool hasTip() const;
};

} // namespace payment
