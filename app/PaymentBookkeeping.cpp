/*
 * Carries a card payment from its start until the page has taken its approval. `begin` makes a
 * payment current, the package's watch supplies its identifier and transactions, and `ended`
 * closes it. An approval may come from the watch, the checkout's end or a status answer, and all
 * three go through `approve`. Approved entries stay in the journal until the page calls back;
 * those with no outcome are asked about through `askAboutLeftOpen`, which leaves the current
 * payment alone.
 */
#include "app/PaymentBookkeeping.h"

#include "app/PaymentLines.h"
#include "payment/checkout/KLVCheckoutResult.h"
#include "payment/checkout/KelvoSDK.h"
#include "payment/checkout/ZUDPaymentManager.h"
#include "payment/model/NRVJSCheckoutResult.h"
#include "payment/webservice/NRVCashierWebService.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/foundation/Log.h"

#include <vector>

using platform::log;

namespace {

std::shared_ptr<PaymentBookkeeping>& sharedSlot() {
    static std::shared_ptr<PaymentBookkeeping> bookkeeping;
    return bookkeeping;
}

// The transaction code the status answer carries, in its transaction or beside it.
std::optional<std::string> transactionCodeOf(const payment::NRVJSCheckoutResult& result) {
    auto transaction = result.checkoutTransaction();
    auto code = transaction ? transaction->transactionCode() : std::nullopt;
    return code ? code : result.transactionCode();
}

} // namespace

PaymentBookkeeping& PaymentBookkeeping::shared() {
    auto& slot = sharedSlot();
    // The slot is empty at first use and after `setShared(nullptr)`. The object must be owned by a
    // shared_ptr, or `weak_from_this` would give the callbacks nothing to lock.
    if (!slot) {
        slot = std::make_shared<PaymentBookkeeping>(PaymentJournal::standardPath());
    }
    return *slot;
}

void PaymentBookkeeping::setShared(std::shared_ptr<PaymentBookkeeping> bookkeeping) {
    // This drops the slot's hold on the earlier object, so a reference got from `shared()` before
    // may no longer be valid.
    sharedSlot() = std::move(bookkeeping);
}

PaymentBookkeeping::PaymentBookkeeping(std::filesystem::path journal)
    : journal_(std::move(journal)) {
    // Only logs: no shared_ptr owns the object yet, so an answer to a question sent from here
    // could not find its way back.
    for (const auto& payment : journal_.payments()) {
        log(payment.outcome == PaymentJournal::Outcome::approved
                ? paymentFoundApprovedLine(payment.reference)
                : paymentFoundOpenLine(payment.reference));
    }
}

std::optional<uint64_t> PaymentBookkeeping::begin(const std::string& reference,
                                                  const std::string& amount,
                                                  const std::string& currency) {
    if (payment::KelvoSDK::checkoutInProgress()) {
        return std::nullopt;
    }
    // Must come before `add`: the new entry has no identifier and is not yet `current_`, so `ask`
    // would take it for one never sent and remove it.
    askAboutLeftOpen();
    watchPackage();
    current_ = journal_.add(reference, amount, currency);
    // A second try with the same reference can end in the very same words, which must then be
    // logged again.
    lastSaid_.reset();
    return current_;
}

// The identifier comes on the main queue before the checkout's request leaves, so it is on disk
// before the back end can have charged anything under it. Transactions may come from the reader's
// state machine queue.
void PaymentBookkeeping::watchPackage() {
    std::weak_ptr<PaymentBookkeeping> weak = weak_from_this();
    payment::ZUDPaymentManager::sharedInstance().setCheckoutWatch(
        {[weak](const std::string& checkout) {
             platform::runOnMainQueue([weak, checkout] {
                 if (auto self = weak.lock()) {
                     self->identified(checkout);
                 }
             });
         },
         [weak](const payment::KLVJSCheckoutTransaction& transaction) {
             // The queued task may run after this call has returned, so it takes its own copy
             // along instead of the reference.
             auto copy = std::make_shared<payment::KLVJSCheckoutTransaction>(transaction);
             platform::runOnMainQueue([weak, copy] {
                 if (auto self = weak.lock()) {
                     self->transactionArrived(*copy);
                 }
             });
         }});
}

void PaymentBookkeeping::identified(const std::string& checkout) {
    if (current_) {
        journal_.setCheckout(*current_, checkout);
    }
}

void PaymentBookkeeping::transactionArrived(const payment::KLVJSCheckoutTransaction& transaction) {
    if (!current_) {
        return;
    }
    if (transaction.status() == payment::KLVCheckoutTransactionStatusSuccess) {
        approve(*current_, transaction.transactionCode());
        return;
    }
    // A failure is only logged; the entry stays open until `ended`, and a later success can still
    // approve it.
    if (transaction.status() == payment::KLVCheckoutTransactionStatusFailure) {
        payment::KLVCheckoutResult failed(
            std::make_shared<payment::KLVJSCheckoutTransaction>(transaction));
        say(paymentResultLine(runningReference().value_or(""), &failed));
    }
}

// The same outcome often comes twice (the gateway's answer, then the checkout's end).
void PaymentBookkeeping::say(const std::string& line) {
    if (lastSaid_ != line) {
        log(line);
        lastSaid_ = line;
    }
}

void PaymentBookkeeping::approve(uint64_t id, const std::optional<std::string>& transaction) {
    const auto* payment = journal_.find(id);
    // A repeated approval stops here, so the transaction code recorded first is kept.
    if (!payment || payment->outcome == PaymentJournal::Outcome::approved) {
        return;
    }
    journal_.setApproved(id, transaction);
    payment::KLVCheckoutResult approved;
    approved.setSuccess(true);
    approved.setTransactionCode(transaction);
    say(paymentResultLine(payment->reference, &approved));
}

void PaymentBookkeeping::ended(uint64_t id, const payment::KLVCheckoutResult* result,
                               const std::optional<platform::Error>& error) {
    // If payment 4 ends late while 5 is current, 5 must stay current.
    if (current_ == id) {
        current_.reset();
    }
    const auto* payment = journal_.find(id);
    if (!payment) {
        return;
    }
    if (!error && result && result->success()) {
        approve(id, result->transactionCode());
    }
    // `payment` points at the live entry, so this sees what `approve` has just changed. It also
    // catches an approval the watch brought earlier: even if the checkout then ends with an error,
    // the payment goes to the page.
    if (payment->outcome == PaymentJournal::Outcome::approved) {
        handToPage(*payment);
        return;
    }
    if (!error) {
        say(paymentResultLine(payment->reference, result));
    }
    journal_.remove(id);
}

std::optional<std::string> PaymentBookkeeping::runningReference() const {
    const auto* payment = current_ ? journal_.find(*current_) : nullptr;
    return payment ? std::optional(payment->reference) : std::nullopt;
}

bool PaymentBookkeeping::outcomeAwaited() const {
    // Turns false once the approval is recorded, even while the checkout has not ended and
    // `current_` is still set.
    const auto* payment = current_ ? journal_.find(*current_) : nullptr;
    return payment && payment->outcome == PaymentJournal::Outcome::unknown;
}

// The payment under way goes to the page when its checkout ends, as it always has.
void PaymentBookkeeping::attachPage(PageSink sink) {
    page_ = std::move(sink);
    // A new page has been handed nothing, so approvals the last page did not take are due again.
    handed_.clear();
    // Works on copies, because a page that calls `taken` at once removes the entry from the vector
    // being walked.
    std::vector<PaymentJournal::Payment> approved;
    for (const auto& payment : journal_.payments()) {
        if (payment.outcome == PaymentJournal::Outcome::approved && payment.id != current_) {
            approved.push_back(payment);
        }
    }
    for (const auto& payment : approved) {
        handToPage(payment);
    }
    askAboutLeftOpen();
}

void PaymentBookkeeping::handToPage(const PaymentJournal::Payment& payment) {
    // The page is tested first: without one the id is not marked as handed, and `attachPage` can
    // still deliver it.
    if (!page_ || !handed_.insert(payment.id).second) {
        return;
    }
    std::weak_ptr<PaymentBookkeeping> weak = weak_from_this();
    page_(payment.reference, [weak, id = payment.id] {
        if (auto self = weak.lock()) {
            self->journal_.remove(id);
        }
    });
}

void PaymentBookkeeping::askAboutLeftOpen() {
    std::vector<PaymentJournal::Payment> open;
    for (const auto& payment : journal_.payments()) {
        // With no payment under way `current_` is empty and differs from every id, so it holds
        // none back.
        if (payment.outcome == PaymentJournal::Outcome::unknown && payment.id != current_ &&
            !asked_.contains(payment.id)) {
            open.push_back(payment);
        }
    }
    for (const auto& payment : open) {
        ask(payment);
    }
}

// A payment without a client identifier never left the till: nothing can have been charged.
void PaymentBookkeeping::ask(const PaymentJournal::Payment& payment) {
    if (!payment.checkout) {
        log(paymentNeverSentLine(payment.reference));
        journal_.remove(payment.id);
        return;
    }
    if (!payment::KelvoSDK::isLoggedIn()) {
        // `insert` reports whether the id is new, so repeated calls before the login log this line
        // once.
        if (waitingForLogin_.insert(payment.id).second) {
            log(paymentAskedAfterLoginLine(payment.reference));
        }
        return;
    }
    // Marked before the call, so that another `askAboutLeftOpen` does not send the same question
    // while the answer is out.
    asked_.insert(payment.id);
    std::weak_ptr<PaymentBookkeeping> weak = weak_from_this();
    payment::NRVCashierWebService::defaultService().getTransactionStatusForClientUniqueId(
        *payment.checkout,
        [weak, id = payment.id](std::shared_ptr<payment::NRVJSCheckoutResult> result,
                                const std::optional<platform::Error>& error) {
            if (auto self = weak.lock()) {
                self->statusAnswered(id, result, error);
            }
        });
}

void PaymentBookkeeping::statusAnswered(uint64_t id,
                                        const std::shared_ptr<payment::NRVJSCheckoutResult>& result,
                                        const std::optional<platform::Error>& error) {
    // Cleared whatever the answer, so a payment that stays open can be asked about again, for
    // instance at the next `begin`.
    asked_.erase(id);
    const auto* payment = journal_.find(id);
    if (!payment) {
        return;
    }
    if (error || !result) {
        log(paymentStatusNotAnsweredLine(
            payment->reference, error.value_or(platform::Error("PaymentStatus", 0, "no answer"))));
        return;
    }
    switch (result->checkoutStatus()) {
    case payment::NRVJSCheckoutStatusSuccess:
        approve(id, transactionCodeOf(*result));
        handToPage(*payment);
        return;
    case payment::NRVJSCheckoutStatusFailed: {
        payment::KLVCheckoutResult declined;
        declined.setTransactionCode(transactionCodeOf(*result));
        log(paymentResultLine(payment->reference, &declined));
        journal_.remove(id);
        return;
    }
    default:
        log(paymentStatusStillOpenLine(payment->reference));
    }
}

void PaymentBookkeeping::quitting() {
    for (const auto& payment : journal_.payments()) {
        // Tested before `current_`, so a running payment that is already approved is announced as
        // waiting for the page, not as open.
        if (payment.outcome == PaymentJournal::Outcome::approved) {
            log(paymentLeftForPageLine(payment.reference));
        } else if (payment.id == current_) {
            log(paymentLeftOpenLine(payment.reference));
        }
    }
}
