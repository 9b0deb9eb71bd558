/*
 * Declares the modal container of a checkout and the delegate that hears about its dismissal. The
 * container is at once a navigation stack, whose changes drive the summary bar, and the object
 * through which the engine and the dialogs set the flow, the step controller and the completion
 * block. The step controller has to be set before dismissing, presenting screens or handling an
 * error can have an effect. Delegates are held weakly and the manager by reference, so their
 * lifetimes are managed elsewhere.
 */
#pragma once

#include "payment/checkout/KLVCheckoutScreens.h"
#include "payment/screens/KLVDialogStepControllerNavControllerProtocol.h"
#include "payment/screens/KLVPaymentNavigationBar.h"
#include "payment/screens/KLVViewController.h"
#include "payment/webservice/KLVCheckoutTexts.h"

#include "platform/ui/Geometry.h"

#include <memory>
#include <optional>
#include <string>

namespace payment {

class KLVPaymentNavigationController;
class ZUDPaymentManager;

// Told around the container's dismissal.
class KLVPaymentNavigationControllerDelegate {
public:
    // Both notices have empty bodies, so a delegate overrides just the one it needs. The flag says
    // whether the dismissal is animated.
    virtual ~KLVPaymentNavigationControllerDelegate() = default;
    virtual void paymentNavigationControllerWillDismiss(KLVPaymentNavigationController&, bool) {}
    // Comes before the completion block is queued, so the delegate acts first.
    virtual void paymentNavigationControllerDidDismiss(KLVPaymentNavigationController&, bool) {}
};

// The modal container of one checkout's screens: keeps the summary bar in step with the top
// screen, offers Cancel, and hands the outcome on once, after the step controller has
// dismissed it. It holds the current step controller strongly, as the engine sees it and as the
// dialogs see it (the same object).
class KLVPaymentNavigationController : public KLVNavigationControllerWithDefaultRotation,
                                       public KLVCheckoutContainer,
                                       public KLVDialogStepControllerNavControllerProtocol,
                                       public ZUDNavigationControllerWithContentInset {
public:
    // Posted by name alone, after the base class has handled the appearance, so an observer is not
    // told which container it was.
    static constexpr const char* notificationWillAppear =
        "KLVPaymentNavigationControllerNotificationWillAppear";
    static constexpr const char* notificationWillDisappear =
        "KLVPaymentNavigationControllerNotificationWillDisappear";

    // The manager whose checkout request the bar shows and whose transaction ends the checkout.
    KLVPaymentNavigationController(const platform::ui::ViewController::Ptr& firstScreen,
                                   ZUDPaymentManager& paymentManager);

    // Const on the container does not extend to the manager it refers to, so holders of a const
    // container, such as defaultFlapText(), still get the full manager.
    ZUDPaymentManager& paymentManager() const { return paymentManager_; }
    // How the bar formats amounts and hints; the merchant's formatter unless set.
    const KLVCheckoutTexts& checkoutTexts() const { return texts_; }
    // Does not refresh the bar; the new formatter shows at the next label update.
    void setCheckoutTexts(KLVCheckoutTexts texts) { texts_ = std::move(texts); }
    KLVPaymentNavigationBar* paymentNavigationBar();
    platform::ui::EdgeInsets subViewControllerContentInsets() const override;
    // Screens such as the payment options place their content by this height, so a change of the
    // strip's visibility moves them at their next layout.
    double transactionSummaryViewHeightIncludingFlap(bool includingFlap);

    // KLVCheckoutContainer
    void setCheckoutFlow(std::shared_ptr<KLVJSCheckoutObject> flow) override { flow_ = flow; }
    // One of two overloads of this name, chosen by the pointer's type, each filling its own
    // member. Setting one leaves the other as it was, so a change of step controller takes both
    // calls. A bare nullptr would be ambiguous and needs a typed pointer.
    void
    setCurrentDialogStepController(std::shared_ptr<KLVCheckoutStepController> controller) override {
        stepController_ = std::move(controller);
    }
    void setDelegate(std::weak_ptr<KLVCheckoutStepController> delegate) override {
        navigationDelegate_ = std::move(delegate);
    }
    // Replaces a block that has not run yet. The first dismissal uses the block up, so a further
    // checkout in the same container has to set it again.
    void setCompletionBlock(KLVCheckoutContainer::Completion completion) override {
        completion_ = std::move(completion);
    }
    // The unforced way out, reported under the user-cancelled label; presentNextScreens() uses the
    // forced one.
    void dismissCheckoutFlow() override { dismissCheckoutFlowForced(false); }
    // Needs the container to be owned by a shared_ptr already, so it must not be called from the
    // constructor.
    platform::ui::ViewController::Ptr viewController() override { return shared_from_this(); }
    void paymentDialogStepControllerWillHandleDismissAction(KLVCheckoutStepController&,
                                                            bool animated) override;
    void paymentDialogStepControllerDidHandleDismissAction(KLVCheckoutStepController&,
                                                           bool animated) override;
    void presentNextScreens(const KLVJSSignupStep::ScreenList& screens) override;

    std::shared_ptr<KLVJSCheckoutObject> checkoutFlow() const { return flow_; }
    std::shared_ptr<KLVCheckoutStepController> currentCheckoutStepController() const {
        return stepController_;
    }
    // KLVDialogStepControllerNavControllerProtocol
    std::shared_ptr<KLVDialogStepController> currentDialogStepController() const override {
        return dialogStepController_;
    }
    void setCurrentDialogStepController(std::shared_ptr<KLVDialogStepController> c) override {
        dialogStepController_ = std::move(c);
    }
    // The caller keeps the delegate alive; once it is gone, both notices are silently skipped.
    void setPaymentDelegate(std::weak_ptr<KLVPaymentNavigationControllerDelegate> delegate) {
        paymentDelegate_ = std::move(delegate);
    }
    void dismissCheckoutFlowForced(bool forced);
    void presentGenericFailedScreen();
    void handleError(const platform::Error& error);
    std::optional<bool>
    viewControllerShouldShowTitleInNavigationItem(const platform::ui::ViewController&) override {
        return true;
    }
    Json passThroughParamsReset(bool reset);
    // Call this when a text has changed and no layout pass will follow. It leaves the strip's
    // visibility alone, which the next method sets.
    void updateTransactionBarLabelsForViewController(platform::ui::ViewController* vc);
    void updateTransactionBarVisibiltyFor(platform::ui::ViewController* vc, bool animated);

    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;
    void pushViewController(const Ptr& vc, bool animated) override;
    Ptr popViewController(bool animated) override;
    std::vector<Ptr> popToViewController(const platform::ui::ViewController* vc,
                                         bool animated) override;
    std::vector<Ptr> popToRootViewController(bool animated) override;
    void setViewControllers(std::vector<Ptr> list, bool animated) override;

private:
    // Must outlive the container: label updates and the end of a dismissal still read from it.
    ZUDPaymentManager& paymentManager_;
    KLVCheckoutTexts texts_;
    std::shared_ptr<KLVJSCheckoutObject> flow_;
    std::shared_ptr<KLVCheckoutStepController> stepController_;
    std::shared_ptr<KLVDialogStepController> dialogStepController_;
    std::weak_ptr<KLVCheckoutStepController> navigationDelegate_;
    std::weak_ptr<KLVPaymentNavigationControllerDelegate> paymentDelegate_;
    KLVCheckoutContainer::Completion completion_;
};

} // namespace payment
