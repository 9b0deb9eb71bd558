#pragma once

#include "payment/model/Value.h"

#include <functional>
#include <optional>
#include <string>

namespace payment {

// The step controller of one checkout's server-described screens, as the checkout engine
// drives it: the engine hands it the gateway's screens and hears the user's decisions back.
// The screens themselves are built above this layer, which implements this interface. All of
// it is used on the main queue.
class KLVPaymentDialogStepController {
public:
    // (false, parameters, method) for a user decision, e.g. (false, {"reason":
    // "cancellation_by_user"}, "cancel"); (true, none, none) when the current screen was left.
    using DirectionHandler = std::function<void(bool exit, std::optional<Json> parameters,
                                                std::optional<std::string> methodName)>;

    virtual ~KLVPaymentDialogStepController() = default;

    // One handler at a time; an empty one removes it.
    virtual void setDirectionHandlerBlock(DirectionHandler handler) = 0;
    // Stores the screens and opens the one with the ref; false when the array is empty, a
    // screen does not parse, or the ref is missing or unknown.
    virtual bool insertScreensFromJSONArray(const Json& screens,
                                            const std::string& presentScreenWithKey) = 0;
    // The parameters collected from handled directives (an object), cleared when `reset`.
    virtual Json passThroughParamsReset(bool reset) = 0;
    // Records an error of the facade's domain with the code as the checkout's error and ends
    // the checkout.
    virtual void dismissCheckoutFlowWithSDKErrorCode(long code) = 0;
};

} // namespace payment
