#pragma once

#include "payment/checkout/KLVCheckoutScreens.h"

#include <functional>
#include <memory>

namespace payment {

class ZUDPaymentManager;

// The screens the facade shows for a checkout: the payment container and the package's
// rotating navigation controller are built here; the step controller comes from its factory,
// and what other screens provide (login, preferences, tooltips, credentials) from `others`.
class KLVPaymentCheckoutScreens final : public KLVCheckoutScreens,
                                        public KLVReaderStatusTooltipCentre,
                                        public KLVRememberedCredentials {
public:
    using StepControllerFactory =
        std::function<std::shared_ptr<KLVCheckoutStepController>(std::shared_ptr<KLVJSSignupStep>)>;
    using PaymentManagerAccess = std::function<ZUDPaymentManager&()>;

    KLVPaymentCheckoutScreens(StepControllerFactory makeStepController,
                              PaymentManagerAccess paymentManager,
                              std::shared_ptr<KLVCheckoutScreens> others);

    void setupAppearances() override;
    KLVReaderStatusTooltipCentre& readerStatusTooltipCentre() override;
    KLVRememberedCredentials& rememberedCredentials() override;
    std::shared_ptr<KLVLoginScreen> makeLoginScreen() override;
    platform::ui::ViewController::Ptr
    makeLoginContainer(const platform::ui::ViewController::Ptr& loginScreen) override;
    std::shared_ptr<KLVCheckoutStepController>
    makeStepController(std::shared_ptr<KLVJSSignupStep> step) override;
    std::shared_ptr<KLVCheckoutContainer>
    makeCheckoutContainer(const platform::ui::ViewController::Ptr& firstScreen) override;
    std::shared_ptr<KLVCheckoutPreferenceScreen> makeCheckoutPreferenceScreen() override;
    platform::ui::ViewController::Ptr makeNavigationControllerWithDefaultRotation(
        const platform::ui::ViewController::Ptr& root) override;

    // Without other screens: a tooltip switch of its own, the login screen and its container,
    // and the login remembered in the keychain.
    bool enabled() const override { return tooltipsEnabled_; }
    void setEnabled(bool enabled) override { tooltipsEnabled_ = enabled; }
    void resetRememberedUsernameAndPassword() override;
    void resetRememberedPassword() override;

private:
    StepControllerFactory makeStepController_;
    PaymentManagerAccess paymentManager_;
    std::shared_ptr<KLVCheckoutScreens> others_;
    bool tooltipsEnabled_ = true;
};

// Installs the payment screens over the screens installed so far, with the process's payment
// manager.
void installPaymentCheckoutScreens(
    KLVPaymentCheckoutScreens::StepControllerFactory makeStepController);

} // namespace payment
