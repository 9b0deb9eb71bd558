/*
 * Keeps the process-wide step controller factory in a function-local static, empty until one is
 * installed.
 */
#include "payment/checkout/KLVCheckoutStepControllerFactory.h"

namespace payment {

namespace {

KLVCheckoutStepControllerFactory& installedFactory() {
    static KLVCheckoutStepControllerFactory factory;
    return factory;
}

} // namespace

void setCheckoutStepControllerFactory(KLVCheckoutStepControllerFactory factory) {
    installedFactory() = std::move(factory);
}

// Returns the shared slot itself, so a kept reference sees later installs.
const KLVCheckoutStepControllerFactory& checkoutStepControllerFactory() {
    return installedFactory();
}

} // namespace payment
