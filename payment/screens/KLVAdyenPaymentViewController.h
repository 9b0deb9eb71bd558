#pragma once

#include "payment/checkout/KLVCheckoutStepController.h"
#include "payment/model/KLVJSSignupScreen.h"
#include "payment/screens/KLVPaymentNavigationSubViewController.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <memory>

namespace payment {

// The terminal payment step, which this package does not support: it shows a failure picture
// and the unsupported text; the merchant leaves it with the container's controls.
class KLVAdyenPaymentViewController : public KLVPaymentNavigationSubViewController {
public:
    static std::shared_ptr<KLVAdyenPaymentViewController>
    dialogControllerWithScreen(const std::shared_ptr<KLVJSSignupScreen>& screen,
                               std::weak_ptr<KLVCheckoutStepController> stepController);

    std::shared_ptr<KLVCheckoutStepController> paymentDialogStepController() const {
        return stepController_.lock();
    }
    platform::ui::ImageView& imageView();
    platform::ui::Label& progressLabel();
    platform::ui::View& progressView();

    void loadView() override;
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

private:
    void setupView();

    std::weak_ptr<KLVCheckoutStepController> stepController_;
    std::shared_ptr<platform::ui::View> progress_;
    std::shared_ptr<platform::ui::Label> label_;
    std::shared_ptr<platform::ui::ImageView> image_;
};

} // namespace payment
