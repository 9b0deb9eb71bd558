/*
 * Keeps the card type, payment type, payout plan and instalment count of a history entry as raw
 * values, and offers a second set of accessors that translate them on each call. A code this
 * program does not list therefore reads as Unknown in the enum but is still available as text.
 */
#pragma once

#include "payment/model/HistoryValues.h"
#include "payment/model/JSONRecord.h"
#include "payment/model/KLVJSHistoryCodes.h"
#include "payment/model/OptionalValue.h"

#include <optional>
#include <string>

namespace payment {

// What every history entry may say about the card and the payout: codes kept as sent.
class KLVJSHistoryBaseItem : public JSONRecord<KLVJSHistoryBaseItem> {
public:
    static constexpr const char* kClassName = "KLVJSHistoryBaseItem";

    const TablePtr& jsonDescriptors() const override;

    std::optional<std::string> cardTypeString() const { return stringValue("cardTypeString"); }
    void setCardTypeString(const std::optional<std::string>& v) {
        setValue("cardTypeString", optionalValue(v));
    }
    std::optional<long long> installmentsNumber() const {
        return integerValue("installmentsNumber");
    }
    void setInstallmentsNumber(std::optional<long long> v) {
        setValue("installmentsNumber", optionalValue(v));
    }
    std::optional<std::string> paymentTypeString() const {
        return stringValue("paymentTypeString");
    }
    void setPaymentTypeString(const std::optional<std::string>& v) {
        setValue("paymentTypeString", optionalValue(v));
    }
    std::optional<std::string> payoutPlanString() const { return stringValue("payoutPlanString"); }
    void setPayoutPlanString(const std::optional<std::string>& v) {
        setValue("payoutPlanString", optionalValue(v));
    }

    // Case does not matter here, so "visa" and "VISA" give the same type.
    KLVJSHistoryItemCardType cardType() const {
        return KLVJSHistoryItemCardTypeForString(cardTypeString());
    }
    // Virtual because KLVJSHistoryDetailItem lets a type set by the program take precedence over
    // the code that was sent.
    virtual KLVJSHistoryItemPaymentType paymentType() const {
        return KLVJSHistoryItemPaymentTypeForString(paymentTypeString());
    }
    // Matched exactly, unlike the card and payment types: "single_payment" in lower case gives
    // Unknown.
    KLVJSHistoryItemPayoutPlan payoutPlan() const {
        return KLVJSHistoryItemPayoutPlanForString(payoutPlanString());
    }
    // A plain unsigned number cannot say that the count is absent; ask installmentsNumber when
    // that matters.
    unsigned long long numberOfInstallments() const { return historyCount(installmentsNumber()); }
};

} // namespace payment
