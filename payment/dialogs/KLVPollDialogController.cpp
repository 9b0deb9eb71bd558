/*
 * Shows a spinner while a single timer runs, then asks the web service for the next step and
 * passes the answer to the step controller. Loading the view arms the timer, and its firing sends
 * the request, whose answer either presents a new step or reports an error. Timer and request hold
 * the controller weakly, so neither keeps a closed screen alive. Disappearing cancels the timer
 * and raises a visit number, which makes the answer to an earlier request count for nothing.
 */
#include "payment/dialogs/KLVPollDialogController.h"

#include "payment/NRVUIElements/KLVColorStyle.h"
#include "payment/dialogs/KLVDialogStepController.h"
#include "payment/model/KLVJSSignupPollScreen.h"
#include "payment/webservice/NRVCashierWebService.h"
#include "payment/webservice/WebServiceErrors.h"
#include "platform/dispatch/MainQueue.h"

#include <algorithm>
#include <chrono>

namespace payment {

namespace ui = platform::ui;

std::shared_ptr<KLVPollDialogController> KLVPollDialogController::dialogControllerWithScreen(
    const std::shared_ptr<KLVJSSignupScreen>& screen, std::weak_ptr<KLVDialogStepController> step) {
    return std::make_shared<KLVPollDialogController>(screen, std::move(step));
}

KLVPollDialogController::~KLVPollDialogController() {
    cancelPollingTimer();
}

void KLVPollDialogController::viewDidLoad() {
    KLVDialogController::viewDidLoad();
    if (auto cancel = navigationItem().leftBarButtonItem()) {
        cancel->setEnabled(false);
    }
    auto poll = std::dynamic_pointer_cast<KLVJSSignupPollScreen>(screen());
    // A screen of another kind, a missing interval and a negative one all give 0, so the request
    // then goes out with no added wait.
    double seconds = poll ? std::max(0.0, poll->pollingInterval().value_or(0)) : 0;
    std::weak_ptr<KLVPollDialogController> weak =
        std::static_pointer_cast<KLVPollDialogController>(shared_from_this());
    // A second load replaces the pending timer; without this the id of the first would be
    // overwritten and it could no longer be cancelled.
    cancelPollingTimer();
    pollingTimer_ = platform::mainQueue().after(
        std::chrono::duration_cast<platform::Duration>(std::chrono::duration<double>(seconds)),
        [weak] {
            if (auto self = weak.lock()) {
                self->handleTimer();
            }
        });
}

void KLVPollDialogController::viewWillAppear(bool animated) {
    KLVDialogController::viewWillAppear(animated);
    auto* table = dialogTableView();
    if (!table) {
        return;
    }
    // One spinner serves every visit; adding another each time would only stack them.
    if (!spinner_) {
        spinner_ = ui::make<ui::ActivityIndicator>(ui::ActivityIndicatorStyle::WhiteLarge);
    }
    // The white spokes of the large style vanish on the light table; they are drawn grey.
    spinner_->setColor(colorForStyle(18).value_or(ui::Color::white(0.4)));
    spinner_->setFrame({{0, 0}, spinner_->sizeThatFits({0, 0})});
    table->addSubview(spinner_);
    centreSpinner();
    spinner_->startAnimating();
}

void KLVPollDialogController::viewDidLayoutSubviews() {
    KLVDialogController::viewDidLayoutSubviews();
    centreSpinner();
}

// The table has its size only once laid out, which may come after the screen appears.
void KLVPollDialogController::centreSpinner() {
    auto* table = dialogTableView();
    if (spinner_ && table) {
        const ui::Rect frame = table->frame();
        spinner_->setCenter({frame.midX(), frame.midY()});
    }
}

void KLVPollDialogController::viewDidDisappear(bool animated) {
    // Leaving the screen ends its polling: a poll fired later would replace a flow the
    // merchant has moved on from.
    cancelPollingTimer();
    // Cancelling the timer cannot call back a request already sent, so the visit number has to
    // change as well.
    ++visit_;
    KLVDialogController::viewDidDisappear(animated);
}

void KLVPollDialogController::cancelPollingTimer() {
    if (pollingTimer_) {
        platform::mainQueue().cancel(*pollingTimer_);
        pollingTimer_.reset();
    }
}

void KLVPollDialogController::handleTimer() {
    // The timer has fired, so its id is dropped first; a later cancel then has nothing stale to
    // act on, and pollingTimer() reports no pending poll.
    pollingTimer_.reset();
    auto step = stepController();
    if (!step) {
        return;
    }
    auto* service = step->services().webService;
    auto& webService = service ? *service : NRVCashierWebService::defaultService();
    std::weak_ptr<KLVPollDialogController> weak =
        std::static_pointer_cast<KLVPollDialogController>(shared_from_this());
    // Copied when the request is sent and compared when it is answered. If the screen disappears
    // in between, visit_ goes from 0 to 1 while the copy stays 0, and the answer is dropped even
    // though the controller may still exist.
    unsigned long visit = visit_;
    webService.getNextStepsWithFormResults(
        std::nullopt, nullptr,
        step->currentStep() ? step->currentStep()->sessionId() : std::nullopt,
        [weak, visit](bool success, std::shared_ptr<KLVJSSignupStep> next,
                      const std::optional<platform::Error>& error) {
            auto self = weak.lock();
            if (self && self->visit_ == visit) {
                self->handlePollAnswer(success, next, error);
            }
        });
}

void KLVPollDialogController::handlePollAnswer(bool success,
                                               const std::shared_ptr<KLVJSSignupStep>& next,
                                               const std::optional<platform::Error>& error) {
    auto step = stepController();
    if (!step) {
        return;
    }
    // Success without a step is treated as a failure, since there is nothing to present; if no
    // error came with it, the default one is shown.
    if (success && next) {
        step->presentNextSignupStep(next);
        return;
    }
    step->handleError(error.value_or(cashierWebService::defaultError()));
    // Reached only after a failure. No timer is armed again here, so the screen does not poll by
    // itself from this point.
    if (auto item = navigationItem().rightBarButtonItem()) {
        item->setEnabled(true);
    }
}

void KLVPollDialogController::handleButton(QElement& element) {
    // The form's values are written to dataDict before the action runs, so an action that reads
    // them finds the current entries.
    if (auto into = dataDict(); into && root()) {
        root()->fetchValueIntoObject(*into);
    }
    auto button = std::dynamic_pointer_cast<KLVJSSignupButton>(element.object());
    if (auto step = stepController()) {
        step->handleAction(KLVDialogStepController::actionNameOf(button), button);
    }
}

} // namespace payment
