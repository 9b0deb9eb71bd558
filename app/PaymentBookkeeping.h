#pragma once

#include "app/PaymentJournal.h"
#include "platform/foundation/Error.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

namespace payment {
class KLVCheckoutResult;
class KLVJSCheckoutTransaction;
class NRVJSCheckoutResult;
} // namespace payment

// Follows every card payment from its start until the page has taken its outcome, with the
// journal on disk as its memory: the console hears the outcome when it arrives, an approval
// goes to the page even after a quit or a crash, and a payment whose outcome was never learnt
// is asked of the back end at the next start. Main thread only.
class PaymentBookkeeping : public std::enable_shared_from_this<PaymentBookkeeping> {
public:
    // Hands an approved payment to the page; the page calls `taken` once it ran its call-back.
    using PageSink = std::function<void(const std::string& reference, std::function<void()> taken)>;

    // The process's bookkeeping on the journal's standard path, made on first use.
    static PaymentBookkeeping& shared();
    // Tests start the till again on the same disk with a new one.
    static void setShared(std::shared_ptr<PaymentBookkeeping> bookkeeping);

    explicit PaymentBookkeeping(std::filesystem::path journal);

    // A checkout is about to start; none while the package runs another one, which then
    // refuses it.
    std::optional<uint64_t> begin(const std::string& reference, const std::string& amount,
                                  const std::string& currency);
    // The package's completion for the payment `begin` gave.
    void ended(uint64_t id, const payment::KLVCheckoutResult* result,
               const std::optional<platform::Error>& error);
    // The reference of the payment under way, for whoever is refused meanwhile.
    std::optional<std::string> runningReference() const;
    // A payment started whose outcome nobody knows yet.
    bool outcomeAwaited() const;

    // The page that now shows gets every approval not yet taken; payments an earlier run left
    // open are asked of the back end (once a merchant is logged in).
    void attachPage(PageSink sink);
    // Asks the back end about payments an earlier run left open, when a merchant is logged in.
    void askAboutLeftOpen();
    // The till quits: the console says what the next start will finish.
    void quitting();

    const PaymentJournal& journal() const { return journal_; }

private:
    void watchPackage();
    void identified(const std::string& checkout);
    void transactionArrived(const payment::KLVJSCheckoutTransaction& transaction);
    void approve(uint64_t id, const std::optional<std::string>& transaction);
    void say(const std::string& line);
    void ask(const PaymentJournal::Payment& payment);
    void handToPage(const PaymentJournal::Payment& payment);
    void statusAnswered(uint64_t id, const std::shared_ptr<payment::NRVJSCheckoutResult>& result,
                        const std::optional<platform::Error>& error);

    PaymentJournal journal_;
    std::optional<uint64_t> current_;
    // The current payment's outcome as the console last heard it.
    std::optional<std::string> lastSaid_;
    PageSink page_;
    // What the attached page has been handed, so that nothing reaches it twice.
    std::set<uint64_t> handed_;
    // Payments of earlier runs whose question is on its way or was said to wait for a login.
    std::set<uint64_t> asked_;
    std::set<uint64_t> waitingForLogin_;
};
