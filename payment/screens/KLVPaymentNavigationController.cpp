/*
 * Keeps the summary bar matched to the screen on top and carries a checkout to its end. The
 * overridden stack changes ask the affected screen whether the strip should show, and each layout
 * pass refreshes the labels from the top screen and the manager's checkout request. New screens,
 * errors and dismissal are passed to the step controller, and without one they go no further. A
 * dismissal comes back through the will and did handlers, which tell the delegate and then queue
 * the completion block.
 */
#include "payment/screens/KLVPaymentNavigationController.h"

#include "payment/NRVUIElements/KLVAnalytics.h"
#include "payment/NRVUIElements/KLVSharedResources.h"
#include "payment/checkout/KLVGenericFailedScreen.h"
#include "payment/checkout/ZUDPaymentManager.h"
#include "payment/screens/KLVPaymentNavigationSubViewController.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/foundation/NotificationCenter.h"

namespace payment {

using platform::ui::ViewController;

// The factory makes the base class build its bar as a KLVPaymentNavigationBar, which
// paymentNavigationBar() later finds by a cast.
KLVPaymentNavigationController::KLVPaymentNavigationController(
    const ViewController::Ptr& firstScreen, ZUDPaymentManager& paymentManager)
    : KLVNavigationControllerWithDefaultRotation(
          firstScreen, [] { return std::make_shared<KLVPaymentNavigationBar>(); }),
      paymentManager_(paymentManager) {}

void KLVPaymentNavigationController::loadView() {
    KLVNavigationControllerWithDefaultRotation::loadView();
    // The first screen came in through the constructor and not through the pushViewController()
    // override, so its wish about the strip is applied here, without animation.
    updateTransactionBarVisibiltyFor(topViewController().get(), false);
}

KLVPaymentNavigationBar* KLVPaymentNavigationController::paymentNavigationBar() {
    // Null when the bar is of another class; the callers here then leave the summary alone or
    // report a height of 0.
    return dynamic_cast<KLVPaymentNavigationBar*>(&navigationBar());
}

// The bar's frame here includes the status bar; a server screen's table starts below the bar
// and the summary area of the bar's height, and on a phone below the status bar as well.
platform::ui::EdgeInsets KLVPaymentNavigationController::subViewControllerContentInsets() const {
    double bar = platform::ui::NavigationBar::barHeight;
    auto& self = const_cast<KLVPaymentNavigationController&>(*this);
    // Whatever the bar's frame has beyond barHeight counts as status bar. With a frame of 64 and a
    // barHeight of 44, a phone gets a top inset of 88 + 20 = 108 and a tablet 88.
    double status = std::max(0.0, self.navigationBar().frame().height() - bar);
    return {2 * bar + (KLVIsPad() ? 0 : status), 0, 0, 0};
}

double
KLVPaymentNavigationController::transactionSummaryViewHeightIncludingFlap(bool includingFlap) {
    auto* bar = paymentNavigationBar();
    return bar ? bar->currentVisibleHeightIncludingFlapView(includingFlap) : 0;
}

void KLVPaymentNavigationController::viewWillAppear(bool animated) {
    KLVNavigationControllerWithDefaultRotation::viewWillAppear(animated);
    platform::NotificationCenter::defaultCenter().post(notificationWillAppear);
}

void KLVPaymentNavigationController::viewWillDisappear(bool animated) {
    KLVNavigationControllerWithDefaultRotation::viewWillDisappear(animated);
    platform::NotificationCenter::defaultCenter().post(notificationWillDisappear);
}

void KLVPaymentNavigationController::viewDidLayoutSubviews() {
    KLVNavigationControllerWithDefaultRotation::viewDidLayoutSubviews();
    // The bar does not watch the checkout request, so a changed total or tip reaches it with the
    // next layout pass or a direct call of this update.
    updateTransactionBarLabelsForViewController(topViewController().get());
}

void KLVPaymentNavigationController::updateTransactionBarLabelsForViewController(
    ViewController* vc) {
    auto* bar = paymentNavigationBar();
    if (!bar) {
        return;
    }
    // Each text starts as the screen's answer and falls back on its own. The flap is the
    // exception: a screen that implements the protocol and answers none gets no flap, while a
    // screen outside the protocol gets the tip hint.
    std::optional<std::string> left, right, flap;
    if (auto* screen = dynamic_cast<KLVPaymentNavigationSubViewControllerProtocol*>(vc)) {
        left = screen->paymentNavigationControllerStringForTransactionSummaryLabelLeft(*this);
        right = screen->paymentNavigationControllerStringForTransactionSummaryLabelRight(*this);
        flap = screen->notificationFlapTextForPaymentNavigationController(*this);
    } else {
        flap = KLVPaymentNavigationSubViewController::defaultFlapText(*this);
    }
    const auto& request = paymentManager_.checkoutRequest();
    bar->transactionSummaryLabelLeft().setText(
        left.value_or(KLVSharedLocalizedString(std::string("kelvo_total"))));
    // Only a missing answer falls back to the request's total; an empty string from the screen
    // counts as an answer and blanks the amount. Without a request the label is empty too.
    if (!right && request) {
        right = request->formattedTotalAmountIncludingTip(texts_);
    }
    bar->transactionSummaryLabelRight().setText(right.value_or(""));
    std::string flapText = flap.value_or("");
    bar->setNotificationFlapHidden(flapText.empty(), true);
    bar->notificationFlapView().setText(flapText);
}

void KLVPaymentNavigationController::updateTransactionBarVisibiltyFor(ViewController* vc,
                                                                      bool animated) {
    auto* bar = paymentNavigationBar();
    if (!bar) {
        return;
    }
    bool hidden = false;
    // The cast gives null for a null `vc` as well as for a screen outside the protocol. Both leave
    // the strip shown, as does a screen that answers none.
    if (auto* screen = dynamic_cast<KLVPaymentNavigationSubViewControllerProtocol*>(vc)) {
        hidden =
            screen->paymentNavigationControllerShouldHideTransactionSummary(*this).value_or(false);
    }
    bar->setTransactionSummaryHidden(hidden, animated);
}

void KLVPaymentNavigationController::pushViewController(const Ptr& vc, bool animated) {
    // The strip starts to change before the push, so the incoming screen is asked before this
    // override has put it on the stack. Its answer should rest on the container passed to it, not
    // on its own navigationController().
    updateTransactionBarVisibiltyFor(vc.get(), animated);
    KLVNavigationControllerWithDefaultRotation::pushViewController(vc, animated);
}

ViewController::Ptr KLVPaymentNavigationController::popViewController(bool animated) {
    auto popped = KLVNavigationControllerWithDefaultRotation::popViewController(animated);
    // Asked after the pop, since before it the top screen would still be the one that leaves.
    updateTransactionBarVisibiltyFor(topViewController().get(), animated);
    return popped;
}

std::vector<ViewController::Ptr>
KLVPaymentNavigationController::popToViewController(const ViewController* vc, bool animated) {
    auto popped = KLVNavigationControllerWithDefaultRotation::popToViewController(vc, animated);
    updateTransactionBarVisibiltyFor(const_cast<ViewController*>(vc), animated);
    return popped;
}

std::vector<ViewController::Ptr>
KLVPaymentNavigationController::popToRootViewController(bool animated) {
    auto popped = KLVNavigationControllerWithDefaultRotation::popToRootViewController(animated);
    updateTransactionBarVisibiltyFor(topViewController().get(), animated);
    return popped;
}

void KLVPaymentNavigationController::setViewControllers(std::vector<Ptr> list, bool animated) {
    // Taken before the list is moved away. An empty list gives null, which shows the strip.
    ViewController* last = list.empty() ? nullptr : list.back().get();
    KLVNavigationControllerWithDefaultRotation::setViewControllers(std::move(list), animated);
    updateTransactionBarVisibiltyFor(last, animated);
}

void KLVPaymentNavigationController::dismissCheckoutFlowForced(bool forced) {
    // `forced` only selects the analytics label; the dismissal itself is the same. The container
    // does not close itself here but sends a directive to the step controller, so without one
    // nothing beyond the report happens.
    reportToAnalytics([forced](KLVAnalytics& a) {
        a.logCheckoutWithAction(
            KLVAnalyticsActionCheckoutDismissed,
            forced ? kKLVAnalyticsLabelScreenSkippable : kKLVAnalyticsLabelUserCanceled, 0);
    });
    if (stepController_) {
        stepController_->handleDirective(KLVJSSignupDirective::directiveDismiss(), nullptr);
    }
}

void KLVPaymentNavigationController::paymentDialogStepControllerWillHandleDismissAction(
    KLVCheckoutStepController&, bool animated) {
    if (auto delegate = paymentDelegate_.lock()) {
        delegate->paymentNavigationControllerWillDismiss(*this, animated);
    }
}

// The transaction is read before the delegate may change the manager; the block is taken out
// first, so a later dismissal finds none, and it never runs inside the dismissal itself.
void KLVPaymentNavigationController::paymentDialogStepControllerDidHandleDismissAction(
    KLVCheckoutStepController&, bool animated) {
    auto transaction = paymentManager_.checkoutTransaction();
    if (auto delegate = paymentDelegate_.lock()) {
        delegate->paymentNavigationControllerDidDismiss(*this, animated);
    }
    if (!completion_) {
        return;
    }
    auto completion = std::move(completion_);
    // A moved-from function object need not test as empty, so the member is cleared for the check
    // above to hold at a second dismissal.
    completion_ = nullptr;
    // The request is read after the delegate has been told, so the error reflects the manager's
    // state at that point. The queued block captures its values and not `this`, so it can run
    // after the container is gone.
    const auto& request = paymentManager_.checkoutRequest();
    auto error = request ? request->checkoutRequestError() : std::nullopt;
    platform::mainQueue().async([completion = std::move(completion), transaction, error] {
        completion(transaction, error);
    });
}

void KLVPaymentNavigationController::presentNextScreens(
    const KLVJSSignupStep::ScreenList& screens) {
    if (screens.empty()) {
        return;
    }
    // The first screen decides for the whole list: if the manager prefers to end the flow at it,
    // none of the others are presented either.
    if (paymentManager_.shouldDismissFlowInsteadOfPresentingScreen(screens.front())) {
        dismissCheckoutFlowForced(true);
        return;
    }
    auto step = std::make_shared<KLVJSSignupStep>();
    step->setScreens(screens);
    if (stepController_) {
        stepController_->presentNextSignupStep(step);
    }
}

void KLVPaymentNavigationController::presentGenericFailedScreen() {
    // Takes the same path as other screens, so the manager can still turn it into a dismissal.
    presentNextScreens({genericFailedScreen()});
}

void KLVPaymentNavigationController::handleError(const platform::Error& error) {
    if (stepController_) {
        stepController_->handleError(error);
    }
}

Json KLVPaymentNavigationController::passThroughParamsReset(bool reset) {
    // Without a step controller the caller gets a default-constructed Json, whatever `reset` says.
    return stepController_ ? stepController_->passThroughParamsReset(reset) : Json();
}

} // namespace payment
