#include "payment/webservice/KLVCheckoutRequest.h"

#include "platform/foundation/Log.h"

namespace payment {

void KLVCheckoutRequest::setTipAmount(std::optional<Decimal> amount) {
    if (amount && (amount->isZero() || amount->isNegative())) {
        platform::log("KLVCheckoutRequest: a tip of 0 or less is not kept");
        amount.reset();
    }
    tipAmount_ = std::move(amount);
}

void KLVCheckoutRequest::setAdditionalParameter(const std::string& name, Value value) {
    if (!additionalParameters_) {
        additionalParameters_.emplace();
    }
    (*additionalParameters_)[name] = std::move(value);
}

Decimal KLVCheckoutRequest::totalAmountIncludingTipSafe() const {
    return totalAmount_.value_or(Decimal()) + tipAmountSafe();
}

KLVCheckoutRequest::CustomItems KLVCheckoutRequest::customItemsSafe() const {
    if (customItems_.empty() && priceIdItems_.empty() && totalAmount_) {
        return {NRVJSCustomItem::customItemWithTitle(
            title_.value_or(""), totalAmount_->stringValueTwoDecimalDigits(), 1, std::nullopt)};
    }
    return customItems_;
}

std::vector<std::string> KLVCheckoutRequest::paymentOptionsArray() const {
    std::vector<std::string> options;
    if (paymentOptions_ & KLVPaymentOptionCardReader) {
        options.emplace_back("cardreader");
    }
    if (paymentOptions_ & KLVPaymentOptionMobilePayment) {
        options.emplace_back("mobilepayment");
    }
    return options;
}

} // namespace payment
