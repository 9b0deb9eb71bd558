/*
 * Finds the payment container a screen is shown in and supplies the default flap text. The lookup
 * is a free function so that screens with another base class can share it, and the default text is
 * static so the container can use it for screens outside the protocol.
 */
#include "payment/screens/KLVPaymentNavigationSubViewController.h"

#include "payment/checkout/ZUDPaymentManager.h"
#include "payment/screens/KLVPaymentNavigationController.h"

namespace payment {

KLVPaymentNavigationController*
paymentNavigationControllerOf(const platform::ui::ViewController& vc) {
    // Null when the screen has no navigation controller or one of another class, so callers have
    // to check.
    return dynamic_cast<KLVPaymentNavigationController*>(vc.navigationController());
}

std::optional<std::string>
KLVPaymentNavigationSubViewController::defaultFlapText(const KLVPaymentNavigationController& nav) {
    const auto& request = nav.paymentManager().checkoutRequest();
    return request ? request->tippingFlapHint(nav.checkoutTexts()) : std::nullopt;
}

KLVPaymentNavigationController*
KLVPaymentNavigationSubViewController::paymentNavigationController() const {
    return paymentNavigationControllerOf(*this);
}

std::optional<std::string>
KLVPaymentNavigationSubViewController::notificationFlapTextForPaymentNavigationController(
    KLVPaymentNavigationController& nav) {
    return defaultFlapText(nav);
}

} // namespace payment
