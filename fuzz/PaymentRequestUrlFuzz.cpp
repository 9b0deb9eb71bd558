// A URL handed to the till by another app: any text, read as a merchant-app payment or migration
// request; what it yields renders its launch and callback URLs, and the launch URL reads back.

#include "fuzz/FuzzInput.h"
#include "payment/checkout/KLVPaymentRequest.h"
#include "payment/checkout/KLVRoruvediMigrationRequest.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::silenceLog();
    auto url = platform::URL::fromString(std::string(fuzz::text(data, size)));
    if (!url) {
        return 0;
    }
    payment::KLVRoruvediMigrationRequest::migrationRequestWithURL(*url);
    auto request = payment::KLVPaymentRequest::paymentRequestWithURL(*url);
    if (!request) {
        return 0;
    }
    request->description();
    request->setRequestStatus(static_cast<int32_t>(size % 8));
    request->callbackURLWithStatus();
    auto launch = request->urlToLaunchKelvoMerchantApp();
    fuzz::require(launch.has_value());
    // A sub-cent amount renders as a zero one and is refused on the way back.
    auto again = payment::KLVPaymentRequest::paymentRequestWithURL(*launch);
    fuzz::require(!again || (again->currencyCode() == request->currencyCode() &&
                             again->affiliateKey() == request->affiliateKey() &&
                             again->tagsDictionary() == request->tagsDictionary()));
    return 0;
}
