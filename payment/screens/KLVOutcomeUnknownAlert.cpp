/*
 * Alternates between an alert and a status query until the payment's outcome is known or the
 * cashier closes the alert. present() puts the alert up, its dismissal either ends in closed_ or
 * leads to askForStatus(), and statusAnswered() ends in settled_ or calls present() again. The
 * object owns itself in turns: through keptAlive_ while an alert is up, and through the captured
 * shared pointer while a query is pending.
 */
#include "payment/screens/KLVOutcomeUnknownAlert.h"

#include "payment/checkout/KLVCheckoutUserInterface.h"
#include "payment/checkout/ZUDPaymentManager.h"
#include "payment/webservice/KLVPackageResources.h"

namespace payment {

void KLVOutcomeUnknownAlert::show(ZUDPaymentManager& manager, Settled settled, Closed closed) {
    auto alert =
        std::make_shared<KLVOutcomeUnknownAlert>(manager, std::move(settled), std::move(closed));
    alert->present(packageLocalizedString("TransactionStatusUnclearLostAnswerMessage"));
}

KLVOutcomeUnknownAlert::KLVOutcomeUnknownAlert(ZUDPaymentManager& manager, Settled settled,
                                               Closed closed)
    : manager_(manager), settled_(std::move(settled)), closed_(std::move(closed)) {}

void KLVOutcomeUnknownAlert::present(const std::string& message) {
    // The alert gets only a weak delegate, so without this self-reference the object would be
    // destroyed as soon as show() returns.
    keptAlive_ = shared_from_this();
    platform::ui::AlertView::create(
        packageLocalizedString("TransactionStatusUnclearTitle"), message, weak_from_this(),
        packageLocalizedString("TransactionStatusUnclearCloseButtonTitle"),
        {packageLocalizedString("TransactionStatusUnclearCheckButtonTitle")})
        ->show();
}

void KLVOutcomeUnknownAlert::alertViewDidDismissWithButtonIndex(platform::ui::AlertView& alert,
                                                                long index) {
    // Moving the reference into a local ends the self-ownership, yet keeps the object alive until
    // this method returns, even while closed_ runs. askForStatus() takes its own reference before
    // then.
    auto self = std::move(keptAlive_);
    if (index == alert.cancelButtonIndex()) {
        if (closed_) {
            closed_();
        }
        return;
    }
    askForStatus();
}

void KLVOutcomeUnknownAlert::askForStatus() {
    auto overlay = checkoutUserInterface()->showActivityOverlay();
    manager_.askCheckoutStatus(
        [self = shared_from_this(), overlay](std::shared_ptr<NRVJSCheckoutResult> result,
                                             const std::optional<platform::Error>& error) {
            // The overlay can be null, as when no activity overlay could be shown.
            if (overlay) {
                overlay->dismiss();
            }
            self->statusAnswered(result, error);
        });
}

void KLVOutcomeUnknownAlert::statusAnswered(const std::shared_ptr<NRVJSCheckoutResult>& result,
                                            const std::optional<platform::Error>& error) {
    // A result that arrives together with an error is not trusted: it counts as unknown, just like
    // a missing result, and the alert comes back.
    const int status = result && !error ? result->checkoutStatus() : NRVJSCheckoutStatusUnknown;
    if (status == NRVJSCheckoutStatusSuccess || status == NRVJSCheckoutStatusFailed) {
        if (settled_) {
            settled_(result);
        }
        return;
    }
    present(packageLocalizedString("TransactionStatusUnclearStillUnknownMessage"));
}

} // namespace payment
