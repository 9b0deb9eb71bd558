/*
 * Builds errors in the facade's own domain, described by domain and code, for example
 * "KelvoSDKError 50".
 */
#include "payment/checkout/KLVKelvoSDKError.h"

#include "payment/webservice/WebServiceErrors.h"

#include <memory>
#include <string>

namespace payment {

platform::Error sdkErrorWithCode(long code, const std::optional<platform::Error>& underlyingError) {
    platform::Error error(KLVKelvoSDKErrorDomain, code,
                          std::string(KLVKelvoSDKErrorDomain) + " " + std::to_string(code));
    if (underlyingError) {
        // A stripped copy is attached; the caller's error is const and stays untouched.
        error.underlying = std::make_shared<platform::Error>(
            cashierWebService::copyByStrippingSensibleInfo(*underlyingError));
    }
    return error;
}

} // namespace payment
