#pragma once

#include "payment/dialogs/KLVDialogController.h"
#include "payment/model/KLVJSSignupStep.h"
#include "platform/dispatch/Queue.h"
#include "platform/ui/ActivityIndicator.h"

#include <memory>
#include <optional>

namespace payment {

// A screen that waits while the back end checks something: a spinner, the step's cancel
// button disabled, and one next-step request after the screen's polling time. The answer's
// step replaces the flow; an error is shown and polling stops.
class KLVPollDialogController : public KLVDialogController {
public:
    using KLVDialogController::KLVDialogController;
    static std::shared_ptr<KLVPollDialogController>
    dialogControllerWithScreen(const std::shared_ptr<KLVJSSignupScreen>& screen,
                               std::weak_ptr<KLVDialogStepController> stepController);
    ~KLVPollDialogController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;
    void handleTimer();
    // Runs the button's action at once: no confirmation, no directive.
    void handleButton(QElement& element) override;

    // The pending poll, if any.
    std::optional<platform::TimerId> pollingTimer() const { return pollingTimer_; }
    const std::shared_ptr<platform::ui::ActivityIndicator>& spinner() const { return spinner_; }

private:
    void cancelPollingTimer();
    void centreSpinner();
    void handlePollAnswer(bool success, const std::shared_ptr<KLVJSSignupStep>& step,
                          const std::optional<platform::Error>& error);

    std::optional<platform::TimerId> pollingTimer_;
    std::shared_ptr<platform::ui::ActivityIndicator> spinner_;
    // Bumped when the screen leaves, so that an answer to a poll sent before is ignored.
    unsigned long visit_ = 0;
};

} // namespace payment
