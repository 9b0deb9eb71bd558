/*
 * Decides whether the window closes at once or after a question. When mayClose asks, it returns
 * false and the closing resumes from answered; both ways of quitting tell PaymentBookkeeping
 * before the window goes.
 */
#include "app/QuitQuestion.h"

#include "app/PaymentBookkeeping.h"
#include "app/QuitQuestionAlert.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/foundation/Log.h"

QuitQuestion::QuitQuestion(platform::ui::Window& window, std::function<void()> closeNow)
    : window_(window), closeNow_(std::move(closeNow)) {}

bool QuitQuestion::mayClose() {
    auto& bookkeeping = PaymentBookkeeping::shared();
    if (!bookkeeping.outcomeAwaited()) {
        bookkeeping.quitting();
        return true;
    }
    if (alert_) {
        return false;
    }
    platform::log("the till is asked to quit while a card payment is under way");
    alert_ = std::make_shared<QuitQuestionAlert>([this] { answered(false); },
                                                 [this] { answered(true); });
    // The question goes on the topmost presented screen, since one further down may already be
    // covered by another.
    auto front = window_.rootViewController();
    while (front && front->presentedViewController()) {
        front = front->presentedViewController();
    }
    if (front) {
        front->present(alert_, true);
    }
    return false;
}

// The window closes once the alert's own handling is over.
void QuitQuestion::answered(bool quit) {
    // Forgetting the alert lets a later attempt to close ask again.
    alert_.reset();
    if (!quit) {
        platform::log("the till stays open for the card payment under way");
        return;
    }
    PaymentBookkeeping::shared().quitting();
    platform::mainQueue().async([close = closeNow_] { close(); });
}
