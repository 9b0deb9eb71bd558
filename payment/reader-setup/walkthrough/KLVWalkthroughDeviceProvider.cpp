/*
 * Builds the device providers' errors, so that they share one domain.
 */
#include "payment/reader-setup/walkthrough/KLVWalkthroughDeviceProvider.h"

namespace payment {

platform::Error KLVWalkthroughDeviceProviderError(long code) {
    return platform::Error(KLVWalkthroughDeviceProviderErrorDomain, code);
}

} // namespace payment
