#pragma once

#include "payment/checkout/KLVCheckoutStepController.h"
#include "payment/dialogs/KLVDialogStepController.h"
#include "payment/screens/ZUDSignatureVCDelegate.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace payment {

class KLVPaymentNavigationController;
class ZUDPaymentManager;

// The step controller of one checkout: it opens each screen as its native checkout screen or as
// a server form inside the payment container, moves between screens by directives, and hands
// the merchant's decisions (signature, cancellation, EMV input, leaving) to whoever runs the
// transaction through the direction handler. Screen references and actions are compared
// lower-cased, as they are stored. Main queue only.
class KLVPaymentDialogStepController : public KLVDialogStepController,
                                       public KLVCheckoutStepController,
                                       public ZUDSignatureVCDelegate {
public:
    using Ptr = std::shared_ptr<KLVPaymentDialogStepController>;
    using Completion = std::function<void()>;

    // The first screen's controller is made at once; every screen is indexed by its ref.
    static Ptr initWithStep(std::shared_ptr<KLVJSSignupStep> step,
                            KLVDialogStepController::Services services = {});

    void addPassThroughParamsFromDirective(const KLVJSSignupDirective& directive);
    void resetPassThroughParams();
    // A copy of the collected parameters (an object), none when nothing was collected.
    std::optional<Json> passThroughParams() const;
    // The collected parameters (an empty object when none), cleared afterwards when `reset`.
    Json passThroughParamsReset(bool reset) override;

    void handleDirective(const std::shared_ptr<KLVJSSignupDirective>& directive,
                         const std::shared_ptr<KLVJSSignupButton>& sender) override;
    ControllerFactory
    dialogControllerClassForScreen(const KLVJSSignupScreen& screen) const override;
    void handleAction(const std::string& action,
                      const std::shared_ptr<KLVJSSignupButton>& sender) override;
    platform::ui::ViewController::Ptr currentScreenController() const override;
    // The container when it is the payment container.
    std::shared_ptr<KLVPaymentNavigationController> paymentNavigationController() const;
    void navigationControllerWillShowViewController(platform::ui::NavigationController& nav,
                                                    const platform::ui::ViewController::Ptr& shown,
                                                    bool animated) override;
    // Stores the screens under their refs and opens the one named; false for an empty array or
    // ref, at the first unreadable screen (those before it stay stored), or for an unknown ref.
    bool insertScreensFromJSONArray(const Json& screens,
                                    const std::string& presentScreenWithKey) override;
    // Tells the direction handler the user left (1), then dismisses the current screen (or the
    // container when there is none).
    void dismissCurrentScreenControllerAnimated(bool animated, Completion completion);
    void resetNavigationControllerUpToViewController(
        const platform::ui::ViewController::Ptr& vc) override;
    // Signature pay: (0, {"tx": {"signature": S}}, "send_signature"); the image is not used.
    void signatureVCDidTapPay(ZUDSignatureVC& vc, const void* sender, const Json& signature,
                              const platform::ui::Image::Ptr& image) override;
    // Signature cancel: (0, {"reason": "cancellation_by_user"}, "cancel").
    void signatureVCDidTapCancel(ZUDSignatureVC& vc, const void* sender) override;
    // Records an error of domain "KelvoSDKError" with the code as the checkout request's error
    // and ends the checkout.
    void dismissCheckoutFlowWithSDKErrorCode(long code) override;

    bool lastControllerWasPresentedModally() const { return presentedModally_; }
    // Every screen known to the checkout, under its lower-cased ref.
    const std::map<std::string, std::shared_ptr<KLVJSSignupScreen>>& screenDictionary() const {
        return screens_;
    }
    const DirectionHandler& directionHandlerBlock() const { return directionHandler_; }
    // A new handler replaces the old one; the step controller never clears it itself.
    void setDirectionHandlerBlock(DirectionHandler handler) override {
        directionHandler_ = std::move(handler);
    }
    platform::ui::ViewController::Ptr currentPaymentDialogController() const {
        return current_.lock();
    }

    // What the checkout facade and the container hand over.
    platform::ui::ViewController::Ptr
    dialogControllerForScreen(const std::shared_ptr<KLVJSSignupScreen>& screen) override;
    void setNavController(std::weak_ptr<KLVCheckoutContainer> container) override;
    using KLVDialogStepController::setNavController;
    void handleSignupButton(const std::shared_ptr<KLVJSSignupButton>& button,
                            bool presentConfirmationIfNeeded) override;
    void handleSignupButton(const std::shared_ptr<KLVJSSignupButton>& button) {
        handleSignupButton(button, false);
    }
    void presentNextSignupStep(std::shared_ptr<KLVJSSignupStep> step) override;
    void handleError(const platform::Error& error) override;

private:
    Ptr self();
    ZUDPaymentManager& paymentManager() const;
    // Calls the installed handler; an event without one is logged and dropped.
    void direct(long direction, std::optional<Json> params, std::optional<std::string> method);
    void openScreen(const KLVJSSignupDirective& directive);
    void showScreen(const std::shared_ptr<KLVJSSignupScreen>& screen);
    void apiCall(const KLVJSSignupDirective& directive, const Json& params);
    void requestReceipt(const Json& params);
    void staticScreen(const KLVJSSignupDirective& directive);
    void endFlowForced();
    void wipeResults();

    bool presentedModally_ = false;
    std::map<std::string, std::shared_ptr<KLVJSSignupScreen>> screens_;
    DirectionHandler directionHandler_;
    std::weak_ptr<platform::ui::ViewController> current_;
    std::optional<Json> collected_;
    std::weak_ptr<KLVCheckoutContainer> container_;
};

// Makes the checkout facade create this step controller for every checkout.
void installPaymentDialogStepController();

} // namespace payment
