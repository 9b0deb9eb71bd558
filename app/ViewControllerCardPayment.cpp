/*
 * Carries a card payment from the page's message to its outcome. The body is parsed and held
 * against a ceiling, the merchant logs in if nobody is, and the checkout starts after an entry is
 * made in the payment bookkeeping. Login and checkout end in static handlers that hold the
 * controller or the bookkeeping only weakly, as either may be gone by then. An approval reaches
 * the page through the callback registered with the bookkeeping, not from the checkout handler
 * itself.
 */
#include "app/CardPaymentBody.h"
#include "app/CardPaymentCeiling.h"
#include "app/PageRequestRefusal.h"
#include "app/PaymentBookkeeping.h"
#include "app/PaymentLines.h"
#include "app/SaleNotStartedAlert.h"
#include "app/ViewController.h"
#include "payment/checkout/KelvoSDK.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/foundation/Log.h"

namespace {

// Card reader and mobile payment.
constexpr uint64_t kPaymentOptions = 3;

} // namespace

void ViewController::kelvopay(const std::string& body) {
    auto request = parseCardPaymentBody(body);
    auto ceiling = cardPaymentCeilingCents(platform::UserDefaults::standardUserDefaults());
    // The total is dereferenced without a test, which relies on parseCardPaymentBody succeeding
    // only with an amount text that totalFromCents accepts. A failed parse puts its own error into
    // `allowed`, so both kinds of refusal leave through the one branch below.
    auto allowed = request ? checkCardPaymentCeiling(*totalFromCents(request->amountText), ceiling)
                           : platform::Result<void>(request.error());
    if (!allowed) {
        refusePageRequest("kelvopay", allowed.error().description,
                          cardPaymentRefusalForCashier(allowed.error()));
        return;
    }
    if (payment::KelvoSDK::isLoggedIn()) {
        startCardCheckout(request->amountText, request->reference);
        return;
    }
    // Tested before the login is logged or presented, so a refused request leaves no login line in
    // the console.
    if (screenOverPage()) {
        refusePageRequest("kelvopay", "a screen is open over the page already", kScreenOverPage);
        return;
    }
    platform::log(paymentLoginFirstLine(request->reference));
    // The completion runs after this call has returned, so it takes its own copy of the request
    // and does not itself keep the controller alive.
    std::weak_ptr<ViewController> weak = self();
    payment::KelvoSDK::presentLoginFromViewController(
        self(), true,
        [weak, request = *request](bool, const std::optional<platform::Error>& error) {
            handleLoginResult(error, weak, request.amountText, request.reference);
        });
}

// A cancelled login has no error either: nobody is logged in then, and the checkout stops at
// its first step.
void ViewController::handleLoginResult(const std::optional<platform::Error>& error,
                                       const std::weak_ptr<ViewController>& weak,
                                       const std::string& amountText,
                                       const std::string& reference) {
    if (error) {
        platform::log(paymentLoginFailedLine(reference, *error));
        return;
    }
    // Without a controller there is nothing to present the checkout from, and the payment ends
    // here.
    if (auto controller = weak.lock()) {
        controller->startCardCheckout(amountText, reference);
    }
}

// Reached straight from kelvopay or after a login, so it asks for the merchant afresh. Each early
// return comes before the bookkeeping's begin, so a payment turned away here leaves no entry to
// close.
void ViewController::startCardCheckout(const std::string& amountText,
                                       const std::string& reference) {
    auto merchant = payment::KelvoSDK::currentMerchant();
    auto currency = merchant ? merchant->currencyCode() : std::nullopt;
    auto total = totalFromCents(amountText);
    // No merchant means no currency, so this test also covers the merchant that is dereferenced
    // below.
    if (!currency || !total) {
        platform::log(paymentNotStartedLine(reference, "nobody is logged in"));
        return;
    }
    // The merchant is known only once logged in: the limit is checked before the checkout
    // shows anything or calls the back end.
    auto allowed = checkMerchantCheckoutLimit(*total, merchant->maximumCheckoutAmount());
    if (!allowed) {
        refusePageRequest("kelvopay", allowed.error().description,
                          cardPaymentRefusalForCashier(allowed.error()));
        return;
    }
    auto request = payment::KLVCheckoutRequest::requestWithTotal(
        total, "Payment Kelvo " + tillHost(), *currency, kPaymentOptions);
    if (!request) {
        return;
    }
    std::string amount = total->stringValueTwoDecimalDigits();
    auto& bookkeeping = PaymentBookkeeping::shared();
    // The entry has to be made before the checkout call, because the completion captures its id by
    // value. Without an id the checkout is still asked for, but no started line is logged and
    // handleCheckoutResult has no entry to close.
    auto id = bookkeeping.begin(reference, amount, *currency);
    if (id) {
        platform::log(paymentStartedLine(reference, amount, *currency));
    }
    std::weak_ptr<PaymentBookkeeping> weak = bookkeeping.weak_from_this();
    payment::KelvoSDK::checkoutWithRequest(
        request, self(),
        [reference, weak, id](std::shared_ptr<payment::KLVCheckoutResult> result,
                              const std::optional<platform::Error>& error) {
            handleCheckoutResult(result, error, reference, weak, id);
        });
}

// The bookkeeping says the outcome and hands an approval to the page; a request refused while
// another payment runs never became a payment of its own.
void ViewController::handleCheckoutResult(const std::shared_ptr<payment::KLVCheckoutResult>& result,
                                          const std::optional<platform::Error>& error,
                                          const std::string& reference,
                                          const std::weak_ptr<PaymentBookkeeping>& weak,
                                          std::optional<uint64_t> id) {
    auto bookkeeping = weak.lock();
    if (error) {
        bool refused =
            error->is(payment::KLVKelvoSDKErrorDomain, payment::KLVKelvoSDKErrorCheckoutInProgress);
        auto running = bookkeeping ? bookkeeping->runningReference() : std::nullopt;
        platform::log(refused ? paymentRefusedLine(reference, running, *error)
                              : paymentFailedLine(reference, *error));
        // An error that comes with a result is not put down to an unreachable service.
        if (!result) {
            alertWhenPaymentServiceUnreachable(*error);
        }
    }
    // A begun entry is closed with whatever came back, error or not. Otherwise only an outcome
    // without an error is logged here, since an error already got its line above; this also covers
    // an id whose bookkeeping is gone.
    if (id && bookkeeping) {
        bookkeeping->ended(*id, result.get(), error);
    } else if (!error) {
        platform::log(paymentResultLine(reference, result.get()));
    }
}

void ViewController::attachToPaymentBookkeeping() {
    std::weak_ptr<ViewController> weak = self();
    PaymentBookkeeping::shared().attachPage(
        [weak](const std::string& reference, std::function<void()> taken) {
            // The page is used on the main thread only, so the report is queued there and the
            // controller is looked up when the block runs. If it is gone by then, `taken` is not
            // called and the bookkeeping does not hear that the page has the result.
            platform::mainQueue().async([weak, reference, taken] {
                if (auto controller = weak.lock()) {
                    controller->reportPaymentResult(reference, taken);
                }
            });
        });
}
