#pragma once

#include "payment/model/Decimal.h"
#include "payment/model/NRVJSCustomItem.h"
#include "payment/model/NRVJSPriceIdItem.h"
#include "payment/webservice/JSONRPCMethodCall.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace payment {

// Ways the customer may pay, as bits of `paymentOptions`.
enum KLVPaymentOption : unsigned {
    KLVPaymentOptionCardReader = 1,
    KLVPaymentOptionMobilePayment = 2,
};

// What the checkout asks the back end to charge: amounts, line items, the ways to pay, and
// extra parameters the integrator passes through.
class KLVCheckoutRequest {
public:
    using PriceIdItems = std::vector<std::shared_ptr<NRVJSPriceIdItem>>;
    using CustomItems = std::vector<std::shared_ptr<NRVJSCustomItem>>;

    const std::optional<Decimal>& totalAmount() const { return totalAmount_; }
    void setTotalAmount(std::optional<Decimal> amount) { totalAmount_ = std::move(amount); }
    void setVatAmount(std::optional<Decimal> amount) { vatAmount_ = std::move(amount); }
    // A tip of 0 or less is never kept: it logs a warning and clears the tip.
    void setTipAmount(std::optional<Decimal> amount);
    const std::optional<std::string>& title() const { return title_; }
    void setTitle(std::optional<std::string> title) { title_ = std::move(title); }
    void setPriceIdItems(PriceIdItems items) { priceIdItems_ = std::move(items); }
    void setCustomItems(CustomItems items) { customItems_ = std::move(items); }
    void setPaymentOptions(unsigned options) { paymentOptions_ = options; }
    bool isTerminal() const { return terminal_; }
    void setTerminal(bool terminal) { terminal_ = terminal; }
    void setAffiliate(const std::string& affiliate) {
        setAdditionalParameter("affiliate", Value(affiliate));
    }
    void setAdditionalParameter(const std::string& name, Value value);

    Decimal totalAmountIncludingTipSafe() const;
    Decimal vatAmountSafe() const { return vatAmount_.value_or(Decimal()); }
    Decimal tipAmountSafe() const { return tipAmount_.value_or(Decimal()); }
    const PriceIdItems& priceIdItemsSafe() const { return priceIdItems_; }
    // One item for the whole total when the request names no items at all.
    CustomItems customItemsSafe() const;
    std::vector<std::string> paymentOptionsArray() const;
    const std::optional<NamedParameters>& additionalParameters() const {
        return additionalParameters_;
    }

private:
    std::optional<Decimal> totalAmount_;
    std::optional<Decimal> vatAmount_;
    std::optional<Decimal> tipAmount_;
    std::optional<std::string> title_;
    PriceIdItems priceIdItems_;
    CustomItems customItems_;
    unsigned paymentOptions_ = 0;
    bool terminal_ = false;
    std::optional<NamedParameters> additionalParameters_;
};

} // namespace payment
