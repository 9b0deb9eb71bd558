#pragma once

#include "payment/checkout/KLVCheckoutStepController.h"
#include "payment/model/KLVJSSignupStep.h"

#include <functional>
#include <memory>

namespace payment {

// Makes the step controller of one checkout with the step holding the flow's screens. The
// dialogs above this layer install theirs; the facade asks it before the installed screens.
using KLVCheckoutStepControllerFactory =
    std::function<std::shared_ptr<KLVCheckoutStepController>(std::shared_ptr<KLVJSSignupStep>)>;

// Installs the process-wide factory; an empty one goes back to the screens' own.
void setCheckoutStepControllerFactory(KLVCheckoutStepControllerFactory factory);
// The installed factory, empty when none is.
const KLVCheckoutStepControllerFactory& checkoutStepControllerFactory();

} // namespace payment
