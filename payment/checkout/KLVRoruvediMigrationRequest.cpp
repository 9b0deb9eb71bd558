/*
 * Turns an incoming URL into a migration request by parsing its query and copying out one value.
 */
#include "payment/checkout/KLVRoruvediMigrationRequest.h"

#include "payment/checkout/KLVMerchantAppURL.h"
#include "payment/checkout/KLVPaymentRequestConstants.h"

namespace payment {

KLVRoruvediMigrationRequest::Ptr
KLVRoruvediMigrationRequest::migrationRequestWithURL(const platform::URL& url) {
    auto query = KLVMerchantAppQuery(url, kKLVMigrationRequestHost);
    if (!query) {
        return nullptr;
    }
    auto request = std::make_shared<KLVRoruvediMigrationRequest>();
    // The address is not checked here, so callers must test emailAddress() themselves.
    request->setEmailAddress(KLVQueryValue(*query, "mail"));
    return request;
}

} // namespace payment
