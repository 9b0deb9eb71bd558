#pragma once

#include "payment/model/Date.h"
#include "payment/model/Decimal.h"
#include "payment/model/KLVJSHistoryCodes.h"

#include <optional>

namespace payment {

// What a screen may ask of any history event, a list row or a transaction in detail.
class KLVJSHistoryItemProtocol {
public:
    virtual ~KLVJSHistoryItemProtocol() = default;

    virtual std::optional<Decimal> amount() const = 0;
    virtual unsigned long long payoutsTotal() const = 0;
    virtual unsigned long long payoutsReceived() const = 0;
    virtual bool hasPayoutInformation() const = 0;
    virtual KLVJSHistoryItemPayoutPlan payoutPlan() const = 0;
    virtual KLVJSHistoryItemPayoutType payoutType() const = 0;
    virtual KLVJSHistoryItemPaymentType paymentType() const = 0;
    virtual KLVJSHistoryItemCardType cardType() const = 0;
    virtual std::optional<Date> timestamp() const = 0;
    virtual KLVJSHistoryItemStatus status() const = 0;
    virtual KLVJSHistoryItemType type() const = 0;
};

} // namespace payment
