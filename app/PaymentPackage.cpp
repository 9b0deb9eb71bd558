#include "app/PaymentPackage.h"

#include "payment/NRVUIElements/KitCheckoutUserInterface.h"
#include "payment/NRVUIElements/ZUDPhoneNumberValidator.h"
#include "payment/checkout/KelvoSDK.h"
#include "payment/dialogs/KLVPaymentDialogStepController.h"
#include "payment/reader-setup/container/KLVReaderSetupInstallation.h"
#include "payment/screens/KLVPaymentCheckoutScreens.h"
#include "payment/webservice/NRVCashierUserDefaults.h"
#include "payment/webservice/NRVCashierWebService.h"

void installPaymentPackage(AppDelegate& delegate) {
    payment::installKitCheckoutUserInterface();
    payment::installPaymentCheckoutScreens(nullptr);
    payment::installPaymentDialogStepController();
    // Over the payment screens: the package's set-up asks them for the tooltip centre.
    payment::installReaderSetup();
    // Phone numbers without a country prefix are read as the logged-in merchant's.
    payment::ZUDPhoneNumberValidator::setMerchantCountryCodeSource(
        []() -> std::optional<std::string> {
            const auto& settings = payment::NRVCashierWebService::defaultService().userDefaults();
            return settings ? settings->countryCode() : std::nullopt;
        });
    delegate.setPaymentSetup([](const std::optional<std::string>& apiKey) {
        return payment::KelvoSDK::setupWithAPIKey(apiKey);
    });
}
