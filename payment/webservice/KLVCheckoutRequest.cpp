/*
 * Creates checkout requests, copies them, and derives from them the payment options and items that
 * describe the charge. Code that needs several of the lock-guarded fields together takes one
 * snapshot through shared() and works on that. No method here calls another method of the class
 * while it holds mutex_, which matters because a std::mutex cannot be locked twice by the same
 * thread.
 */
#include "payment/webservice/KLVCheckoutRequest.h"

#include "platform/foundation/Log.h"

#include <algorithm>

namespace payment {

namespace {

// Changes only a to z, whatever the process locale: "eur" becomes "EUR", while digits and the
// bytes of multi-byte characters pass through.
std::string upperCased(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) {
        return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : char(c);
    });
    return text;
}

} // namespace

// Written by hand because a mutex cannot be copied, so a new plain field must be added here and in
// operator=. Items and the transaction are held by shared pointers: both requests then refer to
// the same records.
KLVCheckoutRequest::KLVCheckoutRequest(const KLVCheckoutRequest& other)
    : totalAmount_(other.totalAmount_), title_(other.title_), currencyCode_(other.currencyCode_),
      paymentOptions_(other.paymentOptions_), foreignTransactionID_(other.foreignTransactionID_),
      tipAmount_(other.tipAmount_), skipScreenOptions_(other.skipScreenOptions_),
      shared_(other.shared()) {}

KLVCheckoutRequest& KLVCheckoutRequest::operator=(const KLVCheckoutRequest& other) {
    if (this != &other) {
        // The snapshot locks and releases the other request's mutex before this one's is taken.
        // Holding both could deadlock when one thread runs a = b and another b = a.
        Shared copied = other.shared();
        totalAmount_ = other.totalAmount_;
        title_ = other.title_;
        currencyCode_ = other.currencyCode_;
        paymentOptions_ = other.paymentOptions_;
        foreignTransactionID_ = other.foreignTransactionID_;
        tipAmount_ = other.tipAmount_;
        skipScreenOptions_ = other.skipScreenOptions_;
        std::lock_guard lock(mutex_);
        shared_ = std::move(copied);
    }
    return *this;
}

KLVCheckoutRequest::Shared KLVCheckoutRequest::shared() const {
    std::lock_guard lock(mutex_);
    return shared_;
}

std::shared_ptr<KLVCheckoutRequest> KLVCheckoutRequest::requestWithTotal(
    const std::optional<Decimal>& total, const std::optional<std::string>& title,
    const std::optional<std::string>& currencyCode, uint64_t paymentOptions) {
    // Only absent values are turned down; a total of zero still yields a request.
    if (!total || !currencyCode) {
        return nullptr;
    }
    auto request = std::make_shared<KLVCheckoutRequest>();
    request->setTotalAmount(total);
    request->setTitle(title);
    // setCurrencyCode stores its text as given, so the upper-casing has to happen here.
    request->setCurrencyCode(upperCased(*currencyCode));
    request->setPaymentOptions(paymentOptions);
    return request;
}

void KLVCheckoutRequest::setTipAmount(std::optional<Decimal> amount) {
    // An absent amount skips the warning and simply clears the tip.
    if (amount && (amount->isZero() || amount->isNegative())) {
        platform::log(
            "KELVO SDK WARNING: tipAmount <= 0 will be ommitted. Tip amount will be reset "
            "to nil.");
        amount.reset();
    }
    tipAmount_ = std::move(amount);
}

void KLVCheckoutRequest::addAdditionalParametersFromDictionary(
    const std::optional<NamedParameters>& dictionary) {
    if (!dictionary || dictionary->empty()) {
        return;
    }
    std::lock_guard lock(mutex_);
    auto& parameters = shared_.mutableAdditionalParameters;
    if (!parameters) {
        parameters.emplace();
    }
    // The whole merge runs under one lock, so a reader gets either none or all of the new entries.
    for (const auto& [name, value] : *dictionary) {
        (*parameters)[name] = value;
    }
}

void KLVCheckoutRequest::setAffiliate(std::shared_ptr<NRVJSAffiliate> affiliate) {
    if (affiliate) {
        // Called without holding mutex_, since the callee locks it itself.
        addAdditionalParametersFromDictionary(
            NamedParameters{{kKeyAffiliate, Value(RecordPtr(std::move(affiliate)))}});
        return;
    }
    std::lock_guard lock(mutex_);
    if (shared_.mutableAdditionalParameters) {
        shared_.mutableAdditionalParameters->erase(kKeyAffiliate);
    }
}

// Bits 1 and 2 together (3) give "cardreader", then "mobilepayment"; 0 gives an empty list, and
// other bits are ignored.
std::vector<std::string> KLVCheckoutRequest::paymentOptionsArray() const {
    std::vector<std::string> options;
    if (paymentOptions_ & KLVCheckoutPaymentOptionCardReader) {
        options.emplace_back("cardreader");
    }
    if (paymentOptions_ & KLVCheckoutPaymentOptionMobilePayment) {
        options.emplace_back("mobilepayment");
    }
    return options;
}

std::shared_ptr<NRVJSCustomItem> KLVCheckoutRequest::customItemForAmount() const {
    Shared items = shared();
    // A list that is set but empty still counts as named, so no item is made up for the total
    // then.
    if (items.customItems || items.priceIdItems || !totalAmount_) {
        return nullptr;
    }
    return NRVJSCustomItem::customItemWithTitle(
        title_.value_or(""), totalAmount_->stringValueTwoDecimalDigits(), 1, std::nullopt);
}

// Gives the item made from the total if there is one, else the custom items; the list is empty
// when only price id items are set.
KLVCheckoutRequest::CustomItems KLVCheckoutRequest::customItemsSafe() const {
    if (auto item = customItemForAmount()) {
        return {item};
    }
    return customItems().value_or(CustomItems());
}

} // namespace payment
