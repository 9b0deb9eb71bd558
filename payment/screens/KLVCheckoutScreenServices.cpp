/*
 * Finds the payment objects a checkout screen needs, starting from the screen itself. Its
 * navigation container yields the payment manager, the manager yields the web service, and
 * settings and price texts come from that service, so screens in one container work with the same
 * back end. No result is cached here: each call walks the chain again.
 */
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

NamedParameters checkoutPassThroughParams(const platform::ui::ViewController& screen) {
    NamedParameters parameters;
    auto* nav = paymentNavigationControllerOf(screen);
    // Reading with reset empties the container's parameters, so a second call doesn't return them
    // again. Outside a container, or when the value isn't a JSON object, the result is empty.
    Json passed = nav ? nav->passThroughParamsReset(true) : Json::object();
    if (passed.is_object()) {
        for (const auto& [name, value] : passed.items()) {
            parameters.emplace(name, Value(value));
        }
    }
    return parameters;
}

} // namespace payment
