#pragma once

#include "payment/checkout/KLVCheckoutStepController.h"
#include "payment/model/KLVJSSignupScreen.h"
#include "payment/screens/KLVPaymentDialogStepControllerProtocol.h"

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"

#include <memory>

namespace payment {

class KLVPaymentNavigationController;
class ZUDResourceManager;

// A failed or unclear payment: title, picture, two messages and one button that hands the
// screen's dismiss button to the step controller.
class KLVPaymentFailedVC : public platform::ui::ViewController,
                           public KLVPaymentDialogStepControllerProtocol {
public:
    static constexpr double contentMargin = 20;

    static std::shared_ptr<KLVPaymentFailedVC>
    dialogControllerWithScreen(std::shared_ptr<KLVJSSignupScreen> screen,
                               std::weak_ptr<KLVCheckoutStepController> stepController);

    std::shared_ptr<KLVJSSignupScreen> currentScreen() const { return screen_; }
    // The image cache the failure picture comes from; the process's own unless set.
    void setResourceManager(ZUDResourceManager* manager) { resourceManager_ = manager; }
    KLVPaymentNavigationController* paymentNavigationController() const;
    bool navigationItemShouldHideBackButton() const override { return true; }
    // The button it hands on: the screen's, or, without one, the generic failed screen's, so
    // the checkout can always be left.
    std::shared_ptr<KLVJSSignupButton> dismissSignupButton() const;

    platform::ui::ImageView& imageView();
    platform::ui::Label& labelMessageUpper();
    platform::ui::Label& labelMessageLower();
    platform::ui::Button& dismissButton();
    platform::ui::View& layoutMarginsContainerView();

    void loadView() override;
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    void buttonTapped();

private:
    std::shared_ptr<KLVJSSignupScreen> screen_;
    std::weak_ptr<KLVCheckoutStepController> stepController_;
    ZUDResourceManager* resourceManager_ = nullptr;
    std::shared_ptr<platform::ui::View> container_;
    std::shared_ptr<platform::ui::ImageView> image_;
    std::shared_ptr<platform::ui::Label> upper_;
    std::shared_ptr<platform::ui::Label> lower_;
    std::shared_ptr<platform::ui::Button> button_;
};

} // namespace payment
