#include "app/PaymentPackage.h"

#include "payment/NRVUIElements/KitCheckoutUserInterface.h"
#include "payment/checkout/KelvoSDK.h"
#include "payment/dialogs/KLVPaymentDialogStepController.h"
#include "payment/screens/KLVPaymentCheckoutScreens.h"

void installPaymentPackage(AppDelegate& delegate) {
    payment::installKitCheckoutUserInterface();
    // The reader set-up screens (set-up container, walkthroughs, checkout preferences, tooltip
    // centre) install their screens here, before the payment screens, which layer over them.
    payment::installPaymentCheckoutScreens(nullptr);
    payment::installPaymentDialogStepController();
    delegate.setPaymentSetup([](const std::optional<std::string>& apiKey) {
        return payment::KelvoSDK::setupWithAPIKey(apiKey);
    });
}
