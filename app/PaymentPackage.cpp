#include "app/PaymentPackage.h"

#include "payment/NRVUIElements/KitCheckoutUserInterface.h"
#include "payment/checkout/KelvoSDK.h"
#include "payment/dialogs/KLVPaymentDialogStepController.h"
#include "payment/reader-setup/container/KLVReaderSetupInstallation.h"
#include "payment/screens/KLVPaymentCheckoutScreens.h"

void installPaymentPackage(AppDelegate& delegate) {
    payment::installKitCheckoutUserInterface();
    payment::installPaymentCheckoutScreens(nullptr);
    payment::installPaymentDialogStepController();
    // Over the payment screens: the package's set-up asks them for the tooltip centre.
    payment::installReaderSetup();
    delegate.setPaymentSetup([](const std::optional<std::string>& apiKey) {
        return payment::KelvoSDK::setupWithAPIKey(apiKey);
    });
}
