#include "app/PaymentPackage.h"

#include "payment/NRVUIElements/KitCheckoutUserInterface.h"
#include "payment/checkout/KelvoSDK.h"

void installPaymentScreens(
    payment::KLVPaymentCheckoutScreens::StepControllerFactory makeStepController) {
    payment::installKitCheckoutUserInterface();
    // The reader set-up screens (set-up container, walkthroughs, checkout preferences, tooltip
    // centre) install their screens here, before the payment screens, which layer over them.
    payment::installPaymentCheckoutScreens(std::move(makeStepController));
}

void installPaymentPackage(AppDelegate& delegate) {
    installPaymentScreens(nullptr);
    delegate.setPaymentSetup([](const std::optional<std::string>& apiKey) {
        return payment::KelvoSDK::setupWithAPIKey(apiKey);
    });
}
