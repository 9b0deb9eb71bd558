#include "app/SaleNotStartedAlert.h"

#include "app/MerchantAlert.h"
#include "payment/checkout/KLVKelvoSDKError.h"
#include "platform/net/HttpsClient.h"

namespace {

// The request to the payment service failed on its way: no answer came from the service.
bool failedOnTheWay(const platform::Error& error) {
    for (const platform::Error* cause = error.underlying.get(); cause;
         cause = cause->underlying.get()) {
        if (cause->domain == platform::urlErrorDomain) {
            return true;
        }
    }
    return false;
}

} // namespace

void alertWhenPaymentServiceUnreachable(const platform::Error& checkoutError) {
    if (checkoutError.is(payment::KLVKelvoSDKErrorDomain,
                         payment::KLVKelvoSDKErrorCheckoutFailed) &&
        failedOnTheWay(checkoutError)) {
        showMerchantAlert("Card payment not started", "No connection to the payment service.");
    }
}
