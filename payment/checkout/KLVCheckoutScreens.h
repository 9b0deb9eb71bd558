#pragma once

#include "payment/checkout/KLVCheckoutStepController.h"
#include "payment/model/KLVJSCheckoutObject.h"
#include "payment/model/KLVJSCheckoutTransaction.h"
#include "payment/model/KLVJSSignupStep.h"
#include "platform/foundation/Error.h"
#include "platform/ui/ViewController.h"

#include <functional>
#include <memory>
#include <optional>

namespace payment {

// What the checkout facade shows and wires together of the screens built above this layer:
// the login screen, the checkout container with its step controller, the checkout-preference
// screen, the reader-status tooltip centre, the remembered credentials and the package's
// appearance. The screens install their implementation with setCheckoutScreens. Used on the
// main queue only.

// The package's login screen.
class KLVLoginScreen {
public:
    // (no error, false) when the user cancelled, (no error, true) after a login; failed attempts
    // stay on the screen and are not reported.
    using LoginCompletion =
        std::function<void(const std::optional<platform::Error>& error, bool success)>;

    virtual ~KLVLoginScreen() = default;
    virtual void setLoginCompletionBlock(LoginCompletion completion) = 0;
    virtual platform::ui::ViewController::Ptr viewController() = 0;
};

// The container of one checkout's screens.
class KLVCheckoutContainer {
public:
    // Runs once on the main queue when the checkout ends, with the payment manager's last
    // transaction and the request's checkout error.
    using Completion = std::function<void(std::shared_ptr<KLVJSCheckoutTransaction> transaction,
                                          const std::optional<platform::Error>& error)>;

    virtual ~KLVCheckoutContainer() = default;
    virtual void setCheckoutFlow(std::shared_ptr<KLVJSCheckoutObject> flow) = 0;
    virtual void
    setCurrentDialogStepController(std::shared_ptr<KLVCheckoutStepController> controller) = 0;
    virtual void setDelegate(std::weak_ptr<KLVCheckoutStepController> delegate) = 0;
    virtual void setCompletionBlock(Completion completion) = 0;
    // The user's Cancel.
    virtual void dismissCheckoutFlow() = 0;
    virtual platform::ui::ViewController::Ptr viewController() = 0;

    // The step controller's dismissal of the container, around its own; `animated` as it goes.
    virtual void
    paymentDialogStepControllerWillHandleDismissAction(KLVCheckoutStepController& /*controller*/,
                                                       bool /*animated*/) {}
    // Hands the checkout's outcome on.
    virtual void
    paymentDialogStepControllerDidHandleDismissAction(KLVCheckoutStepController& /*controller*/,
                                                      bool /*animated*/) {}
    // New server screens: a new step, or the end of the checkout for a skippable one.
    virtual void presentNextScreens(const KLVJSSignupStep::ScreenList& /*screens*/) {}
};

// The checkout-preference (reader choice) screen.
class KLVCheckoutPreferenceScreen {
public:
    // (true, no error) once the screen has dismissed itself.
    using Completion = std::function<void(bool success, const std::optional<platform::Error>&)>;

    virtual ~KLVCheckoutPreferenceScreen() = default;
    virtual void setCompletionBlock(Completion completion) = 0;
    virtual platform::ui::ViewController::Ptr viewController() = 0;
};

// The reader-status tooltip centre, enabled until told otherwise.
class KLVReaderStatusTooltipCentre {
public:
    virtual ~KLVReaderStatusTooltipCentre() = default;
    // The integrating app's switch.
    virtual bool enabled() const = 0;
    virtual void setEnabled(bool enabled) = 0;
    // Silences the notices while a screen shows the reader's state itself, leaving the app's
    // switch as it was; a centre that shows no notices has nothing to silence.
    virtual void setShouldShowTooltipsForReaderStatusChanges(bool /*show*/) {}
};

// The login the login screen remembers.
class KLVRememberedCredentials {
public:
    virtual ~KLVRememberedCredentials() = default;
    virtual void resetRememberedUsernameAndPassword() = 0;
    // Keeps the user name.
    virtual void resetRememberedPassword() = 0;
};

// Makes the screens and holds the process's tooltip centre and remembered credentials.
class KLVCheckoutScreens {
public:
    virtual ~KLVCheckoutScreens() = default;
    // The package's navigation-bar and bar-button look; set once at set-up.
    virtual void setupAppearances() = 0;
    virtual KLVReaderStatusTooltipCentre& readerStatusTooltipCentre() = 0;
    virtual KLVRememberedCredentials& rememberedCredentials() = 0;

    virtual std::shared_ptr<KLVLoginScreen> makeLoginScreen() = 0;
    // The login screen's own navigation container.
    virtual platform::ui::ViewController::Ptr
    makeLoginContainer(const platform::ui::ViewController::Ptr& loginScreen) = 0;
    // The step controller of one checkout, indexing the step's screens by ref.
    virtual std::shared_ptr<KLVCheckoutStepController>
    makeStepController(std::shared_ptr<KLVJSSignupStep> step) = 0;
    virtual std::shared_ptr<KLVCheckoutContainer>
    makeCheckoutContainer(const platform::ui::ViewController::Ptr& firstScreen) = 0;
    virtual std::shared_ptr<KLVCheckoutPreferenceScreen> makeCheckoutPreferenceScreen() = 0;
    // A plain navigation container with the package's rotation rules.
    virtual platform::ui::ViewController::Ptr
    makeNavigationControllerWithDefaultRotation(const platform::ui::ViewController::Ptr& root) = 0;
};

// Installs the process-wide screens; nullptr goes back to none.
void setCheckoutScreens(std::shared_ptr<KLVCheckoutScreens> screens);
// The installed screens, or none: the facade then presents nothing.
std::shared_ptr<KLVCheckoutScreens> checkoutScreens();

} // namespace payment
