#include "payment/screens/KLVCheckoutScreenServices.h"

#include "payment/checkout/ZUDPaymentManager.h"
#include "payment/screens/KLVPaymentNavigationController.h"
#include "payment/screens/KLVPaymentNavigationSubViewController.h"
#include "payment/webservice/NRVCashierUserDefaults.h"
#include "payment/webservice/NRVCashierWebService.h"

namespace payment {

ZUDPaymentManager& checkoutPaymentManager(const platform::ui::ViewController& screen) {
    auto* nav = paymentNavigationControllerOf(screen);
    return nav ? nav->paymentManager() : ZUDPaymentManager::sharedInstance();
}

NRVCashierWebService& checkoutWebService(const platform::ui::ViewController& screen) {
    auto* service = checkoutPaymentManager(screen).webService();
    return service ? *service : NRVCashierWebService::defaultService();
}

std::shared_ptr<NRVCashierUserDefaults>
checkoutMerchantSettings(const platform::ui::ViewController& screen) {
    return checkoutWebService(screen).userDefaults();
}

std::string checkoutPriceString(const platform::ui::ViewController& screen,
                                const std::optional<Decimal>& value) {
    return checkoutWebService(screen).priceStringForValue(value).value_or("");
}

} // namespace payment
