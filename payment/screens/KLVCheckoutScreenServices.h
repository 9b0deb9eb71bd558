#pragma once

#include "payment/model/Decimal.h"
#include "payment/webservice/JSONRPCMethodCall.h"
#include "platform/ui/ViewController.h"

#include <optional>
#include <string>

namespace payment {

class NRVCashierWebService;
class NRVCashierUserDefaults;
class ZUDPaymentManager;

// What a checkout screen works with: the payment manager of the container it is shown in (the
// process's one outside a container) and that manager's back end.
ZUDPaymentManager& checkoutPaymentManager(const platform::ui::ViewController& screen);
NRVCashierWebService& checkoutWebService(const platform::ui::ViewController& screen);
// The merchant's settings; none while nobody is logged in.
std::shared_ptr<NRVCashierUserDefaults>
checkoutMerchantSettings(const platform::ui::ViewController& screen);
// The amount in the merchant's currency format ("" while nobody is logged in).
std::string checkoutPriceString(const platform::ui::ViewController& screen,
                                const std::optional<Decimal>& value);

// The checkout's pass-through parameters, taken from the container and cleared there.
NamedParameters checkoutPassThroughParams(const platform::ui::ViewController& screen);

} // namespace payment
