#pragma once

#include "payment/model/KLVJSSignupButton.h"
#include "payment/model/KLVJSSignupDirective.h"
#include "payment/model/KLVJSSignupScreen.h"
#include "payment/model/KLVJSSignupStep.h"
#include "payment/model/Value.h"
#include "platform/foundation/Error.h"
#include "platform/ui/ViewController.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace payment {

class KLVCheckoutContainer;

// The direction of a user event handed to whoever runs the transaction.
enum KLVDirection : long {
    // The user decided: send the parameters under the method.
    KLVDirectionUserDecided = 0,
    // The user left the screen (dismissed the flow); no parameters, no method.
    KLVDirectionUserLeft = 1,
};

// The step controller of one checkout's server-described screens, as the checkout engine
// drives it: the engine hands it the gateway's screens and hears the user's decisions back.
// The screens themselves are built above this layer, whose payment step controller implements
// this interface. All of it is used on the main queue.
class KLVCheckoutStepController {
public:
    // (0, parameters, method) for a user decision, e.g. (0, {"reason":
    // "cancellation_by_user"}, "cancel"); (1, none, none) when the current screen was left. A
    // receiver treats any direction other than 0 as leaving.
    using DirectionHandler = std::function<void(long direction, std::optional<Json> parameters,
                                                std::optional<std::string> methodName)>;

    virtual ~KLVCheckoutStepController() = default;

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

    // What the checkout facade needs to put a checkout's first screen up. The defaults do
    // nothing, so that the engine's other users need not know of them.

    // The screen for the record's type, made for this step controller; none for a type that has
    // no screen.
    virtual platform::ui::ViewController::Ptr
    dialogControllerForScreen(const std::shared_ptr<KLVJSSignupScreen>& /*screen*/) {
        return nullptr;
    }
    // Makes the screen the current one.
    virtual void
    resetNavigationControllerUpToViewController(const platform::ui::ViewController::Ptr& /*vc*/) {}
    // The container the step controller's screens are shown in.
    virtual void setNavController(std::weak_ptr<KLVCheckoutContainer> /*container*/) {}

    // What the checkout's screens and their container hand over. The defaults do nothing.

    // Carries the button out: its directive, else its action; with `presentConfirmationIfNeeded`
    // the button's confirmation is asked first and a cancelled one does nothing.
    virtual void handleSignupButton(const std::shared_ptr<KLVJSSignupButton>& /*button*/,
                                    bool /*presentConfirmationIfNeeded*/) {}
    // For "dismiss": the container hears will-handle, the handler gets the exit, the container
    // goes, and after that the container hears did-handle.
    virtual void handleDirective(const std::shared_ptr<KLVJSSignupDirective>& /*directive*/,
                                 const std::shared_ptr<KLVJSSignupButton>& /*sender*/) {}
    // A new step controller of the same kind takes over the container with the step's screens.
    virtual void presentNextSignupStep(std::shared_ptr<KLVJSSignupStep> /*step*/) {}
    virtual void handleError(const platform::Error& /*error*/) {}
};

} // namespace payment
