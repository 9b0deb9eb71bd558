#pragma once

#include "payment/model/Decimal.h"
#include "payment/model/KLVJSCheckoutTransaction.h"
#include "payment/model/NRVJSAffiliate.h"
#include "payment/model/NRVJSCustomItem.h"
#include "payment/model/NRVJSPriceIdItem.h"
#include "payment/webservice/JSONRPCMethodCall.h"
#include "payment/webservice/KLVCheckoutTexts.h"
#include "payment/webservice/NRVCashierWebServiceConstants.h"
#include "platform/foundation/Error.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace payment {

// Ways the customer may pay, as bits of `paymentOptions`.
enum KLVCheckoutPaymentOptions : uint64_t {
    KLVCheckoutPaymentOptionCardReader = 1,
    KLVCheckoutPaymentOptionMobilePayment = 2,
};

// Screens of the checkout the host wants left out, as bits of `skipScreenOptions`.
enum KLVSkipScreenOptions : uint64_t {
    KLVSkipScreenOptionSuccess = 1,
};

// What the host wants to charge, and the package's carrier of the checkout's parameters: the
// facade adds the affiliate, the checkout's screens record their error and the payment manager
// the transaction while other threads read amounts and items. Those shared fields sit behind
// one lock; the ones the host sets before the checkout starts are plain.
class KLVCheckoutRequest {
public:
    using PriceIdItems = std::vector<std::shared_ptr<NRVJSPriceIdItem>>;
    using CustomItems = std::vector<std::shared_ptr<NRVJSCustomItem>>;

    KLVCheckoutRequest() = default;
    KLVCheckoutRequest(const KLVCheckoutRequest& other);
    KLVCheckoutRequest& operator=(const KLVCheckoutRequest& other);

    // None without a total or a currency; the currency is kept upper-case.
    static std::shared_ptr<KLVCheckoutRequest>
    requestWithTotal(const std::optional<Decimal>& total, const std::optional<std::string>& title,
                     const std::optional<std::string>& currencyCode, uint64_t paymentOptions = 0);

    const std::optional<Decimal>& totalAmount() const { return totalAmount_; }
    void setTotalAmount(std::optional<Decimal> amount) { totalAmount_ = std::move(amount); }
    const std::optional<std::string>& title() const { return title_; }
    void setTitle(std::optional<std::string> title) { title_ = std::move(title); }
    const std::optional<std::string>& currencyCode() const { return currencyCode_; }
    void setCurrencyCode(std::optional<std::string> code) { currencyCode_ = std::move(code); }
    uint64_t paymentOptions() const { return paymentOptions_; }
    void setPaymentOptions(uint64_t options) { paymentOptions_ = options; }
    const std::optional<std::string>& foreignTransactionID() const { return foreignTransactionID_; }
    void setForeignTransactionID(std::optional<std::string> id) {
        foreignTransactionID_ = std::move(id);
    }
    const std::optional<Decimal>& tipAmount() const { return tipAmount_; }
    // A tip of 0 or less is never kept: it logs a warning and clears the tip.
    void setTipAmount(std::optional<Decimal> amount);
    uint64_t skipScreenOptions() const { return skipScreenOptions_; }
    void setSkipScreenOptions(uint64_t options) { skipScreenOptions_ = options; }

    bool isTerminal() const { return get(&Shared::isTerminal); }
    void setIsTerminal(bool terminal) { set(&Shared::isTerminal, terminal); }
    std::optional<CustomItems> customItems() const { return get(&Shared::customItems); }
    void setCustomItems(std::optional<CustomItems> items) {
        set(&Shared::customItems, std::move(items));
    }
    std::optional<PriceIdItems> priceIdItems() const { return get(&Shared::priceIdItems); }
    void setPriceIdItems(std::optional<PriceIdItems> items) {
        set(&Shared::priceIdItems, std::move(items));
    }
    std::optional<Decimal> vatAmount() const { return get(&Shared::vatAmount); }
    void setVatAmount(std::optional<Decimal> amount) { set(&Shared::vatAmount, std::move(amount)); }
    std::optional<platform::Error> checkoutRequestError() const {
        return get(&Shared::checkoutRequestError);
    }
    void setCheckoutRequestError(std::optional<platform::Error> error) {
        set(&Shared::checkoutRequestError, std::move(error));
    }
    std::shared_ptr<KLVJSCheckoutTransaction> checkoutTransaction() const {
        return get(&Shared::checkoutTransaction);
    }
    void setCheckoutTransaction(std::shared_ptr<KLVJSCheckoutTransaction> transaction) {
        set(&Shared::checkoutTransaction, std::move(transaction));
    }

    // A copy: changing it leaves the request alone. None until parameters were first added.
    std::optional<NamedParameters> additionalParameters() const {
        return get(&Shared::mutableAdditionalParameters);
    }
    // Later values replace earlier ones; an empty dictionary changes nothing.
    void addAdditionalParametersFromDictionary(const std::optional<NamedParameters>& dictionary);
    // None removes only the affiliate entry.
    void setAffiliate(std::shared_ptr<NRVJSAffiliate> affiliate);

    std::vector<std::string> paymentOptionsArray() const;

    Decimal totalAmountSafe() const { return totalAmount_.value_or(Decimal()); }
    Decimal tipAmountSafe() const { return tipAmount_.value_or(Decimal()); }
    Decimal vatAmountSafe() const { return vatAmount().value_or(Decimal()); }
    Decimal totalAmountIncludingTipSafe() const { return totalAmountSafe() + tipAmountSafe(); }
    PriceIdItems priceIdItemsSafe() const { return priceIdItems().value_or(PriceIdItems()); }
    // One item for the whole total, only when the request names no items at all.
    std::shared_ptr<NRVJSCustomItem> customItemForAmount() const;
    CustomItems customItemsSafe() const;

    bool hasTip() const;
    std::optional<std::string> formattedTotalAmountIncludingTip(
        const KLVCheckoutTexts& texts = KLVCheckoutTexts::standard()) const;
    std::optional<std::string>
    formattedAmountTip(const KLVCheckoutTexts& texts = KLVCheckoutTexts::standard()) const;
    // For the checkout's transaction bar; none without a tip.
    std::optional<std::string>
    tippingFlapHint(const KLVCheckoutTexts& texts = KLVCheckoutTexts::standard()) const;
    // For the signature screen: the total, and with a tip a hint that it is included.
    std::optional<std::string> formattedTotalAmountIncludingTipVerbose(
        const KLVCheckoutTexts& texts = KLVCheckoutTexts::standard()) const;

private:
    struct Shared {
        bool isTerminal = false;
        std::optional<NamedParameters> mutableAdditionalParameters;
        std::optional<CustomItems> customItems;
        std::optional<PriceIdItems> priceIdItems;
        std::optional<Decimal> vatAmount;
        std::optional<platform::Error> checkoutRequestError;
        std::shared_ptr<KLVJSCheckoutTransaction> checkoutTransaction;
    };

    Shared shared() const;
    template <class T> T get(T Shared::*field) const {
        std::lock_guard lock(mutex_);
        return shared_.*field;
    }
    template <class T> void set(T Shared::*field, T value) {
        std::lock_guard lock(mutex_);
        shared_.*field = std::move(value);
    }

    std::optional<Decimal> totalAmount_;
    std::optional<std::string> title_;
    std::optional<std::string> currencyCode_;
    uint64_t paymentOptions_ = 0;
    std::optional<std::string> foreignTransactionID_;
    std::optional<Decimal> tipAmount_;
    uint64_t skipScreenOptions_ = 0;

    mutable std::mutex mutex_;
    Shared shared_;
};

} // namespace payment
