/*
 * Keeps the values of a history event by property name and answers the screen interface from them.
 * Raw accessors return optional text or numbers, and the interface methods turn these into
 * amounts, counts and codes. Status and timestamp also have members of their own beside the stored
 * values, so a value set in code can take part in the answer without the stored text being
 * rewritten.
 */
#pragma once

#include "payment/model/KLVJSHistoryBaseItem.h"
#include "payment/model/KLVJSHistoryItemProtocol.h"

#include <optional>
#include <string>

namespace payment {

// A payment, refund, payout or charge-back of the history. Its properties are bound by the
// tables of the list row and the detail item; on its own it reads with the base table.
class KLVJSHistoryEventItem : public JSONRecord<KLVJSHistoryEventItem, KLVJSHistoryBaseItem>,
                              public KLVJSHistoryItemProtocol {
public:
    static constexpr const char* kClassName = "KLVJSHistoryEventItem";

    std::optional<std::string> currencyCode() const { return stringValue("currencyCode"); }
    void setCurrencyCode(const std::optional<std::string>& v) {
        setValue("currencyCode", optionalValue(v));
    }
    std::optional<std::string> payoutID() const { return stringValue("payoutID"); }
    void setPayoutID(const std::optional<std::string>& v) {
        setValue("payoutID", optionalValue(v));
    }
    // Stays empty when there is no count, which hasPayoutInformation relies on; payoutsReceived
    // returns a plain number and cannot show that difference.
    std::optional<long long> payoutsReceivedNumber() const {
        return integerValue("payoutsReceivedNumber");
    }
    std::optional<long long> payoutsTotalNumber() const {
        return integerValue("payoutsTotalNumber");
    }
    std::optional<std::string> statusString() const { return stringValue("statusString"); }
    void setStatusString(const std::optional<std::string>& v) {
        setValue("statusString", optionalValue(v));
    }
    std::optional<std::string> timestampString() const { return stringValue("timestampString"); }
    void setTimestampString(const std::optional<std::string>& v) {
        setValue("timestampString", optionalValue(v));
    }
    std::optional<std::string> typeString() const { return stringValue("typeString"); }
    void setTypeString(const std::optional<std::string>& v) {
        setValue("typeString", optionalValue(v));
    }
    std::optional<std::string> payoutTypeString() const { return stringValue("payoutTypeString"); }

    std::optional<Decimal> amount() const override { return historyAmount(numberValue("amount")); }
    unsigned long long payoutsTotal() const override { return historyCount(payoutsTotalNumber()); }
    unsigned long long payoutsReceived() const override {
        return historyCount(payoutsReceivedNumber());
    }
    // Tests that both counts are present, not that they are above zero: 0 received of 12 gives
    // true, while a total of 12 with no received count gives false.
    bool hasPayoutInformation() const override {
        return payoutsReceivedNumber() && payoutsTotalNumber();
    }
    // The base item and the interface both declare this method, so the override joins them. The
    // class qualifier is needed: an unqualified call would call this override again without end.
    KLVJSHistoryItemPayoutPlan payoutPlan() const override {
        return KLVJSHistoryBaseItem::payoutPlan();
    }
    KLVJSHistoryItemPayoutType payoutType() const override {
        return KLVJSHistoryItemPayoutTypeForString(payoutTypeString());
    }
    KLVJSHistoryItemPaymentType paymentType() const override {
        return KLVJSHistoryBaseItem::paymentType();
    }
    KLVJSHistoryItemCardType cardType() const override { return KLVJSHistoryBaseItem::cardType(); }
    // Read from the ISO 8601 text on first use and kept.
    std::optional<Date> timestamp() const override { return timestamp_.get(timestampString()); }
    // Touches only the cached date; timestampString keeps its text.
    void setTimestamp(std::optional<Date> date) { timestamp_.set(date); }
    // The status set by setStatus when not 0, else the one the back end sent.
    KLVJSHistoryItemStatus status() const override;
    // Passing 0 removes the override, so status() goes back to reading statusString, which this
    // call leaves unchanged.
    void setStatus(unsigned status) { statusOverride_ = status; }
    KLVJSHistoryItemType type() const override {
        return KLVJSHistoryItemTypeForString(typeString());
    }

private:
    CachedTimestamp timestamp_;
    // 0 means no override, so a status whose code is 0 cannot be forced through this field.
    unsigned statusOverride_ = 0;
};

} // namespace payment
