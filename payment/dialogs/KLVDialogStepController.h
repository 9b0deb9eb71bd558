#pragma once

#include "payment/model/KLVJSSignupButton.h"
#include "payment/model/KLVJSSignupConfirmation.h"
#include "payment/model/KLVJSSignupDirective.h"
#include "payment/model/KLVJSSignupError.h"
#include "payment/model/KLVJSSignupScreen.h"
#include "payment/model/KLVJSSignupStep.h"
#include "payment/model/Value.h"
#include "platform/foundation/Error.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/NavigationController.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace payment {

class KLVRememberedCredentials;
class NRVCashierWebService;
struct KLVDialogAppearance;

inline constexpr const char* kKLVSignupErrorDomain = "com.kelvo.signuperror";

// Drives one step of a server-described flow: shows its screens one after another on a
// navigation controller it does not own, keeps one result dictionary per screen, carries out the
// buttons' actions, asks the back end for the next step and shows errors as alerts. Main queue.
class KLVDialogStepController : public platform::ui::NavigationControllerDelegate,
                                public platform::ui::AlertViewDelegate,
                                public std::enable_shared_from_this<KLVDialogStepController> {
public:
    using Ptr = std::shared_ptr<KLVDialogStepController>;
    // Makes the screen controller of a screen for a step controller.
    using ControllerFactory = std::function<platform::ui::ViewController::Ptr(
        const std::shared_ptr<KLVJSSignupScreen>&, const std::weak_ptr<KLVDialogStepController>&)>;

    // Where the step controller reaches outside itself; every step controller of a flow passes
    // its own on to the next.
    struct Services {
        NRVCashierWebService* webService = nullptr; // none: the default service
        KLVRememberedCredentials* rememberedCredentials = nullptr;
    };

    // The first screen's controller is made at once.
    static Ptr initWithStep(std::shared_ptr<KLVJSSignupStep> step, Services services);
    static Ptr initWithStep(std::shared_ptr<KLVJSSignupStep> step) {
        return initWithStep(std::move(step), Services());
    }
    KLVDialogStepController() = default;
    ~KLVDialogStepController() override;

    void setupForSignupStep(std::shared_ptr<KLVJSSignupStep> step);
    static KLVDialogAppearance defaultAppearance();
    void setupDialogControllerForScreenIndex(unsigned long index);
    virtual platform::ui::ViewController::Ptr currentScreenController() const;
    virtual void presentNextSignupStep(std::shared_ptr<KLVJSSignupStep> step);
    void presentNextSignupScreen();
    Json mergedResultDictionary() const;
    void handleSignupButton(const std::shared_ptr<KLVJSSignupButton>& button,
                            bool presentConfirmationIfNeeded);
    void handleSignupButton(const std::shared_ptr<KLVJSSignupButton>& button) {
        handleSignupButton(button, false);
    }
    virtual void handleDirective(const std::shared_ptr<KLVJSSignupDirective>& directive,
                                 const std::shared_ptr<KLVJSSignupButton>& sender);
    virtual void handleAction(const std::string& action,
                              const std::shared_ptr<KLVJSSignupButton>& sender);
    // The button's action as the action table compares it: lower-cased; none for no button.
    static std::string actionNameOf(const std::shared_ptr<KLVJSSignupButton>& button);
    void displayValidationErrors(const std::vector<std::shared_ptr<KLVJSSignupError>>& errors);
    void handleError(const platform::Error& error);
    virtual ControllerFactory dialogControllerClassForScreen(const KLVJSSignupScreen& screen) const;

    void navigationControllerWillShowViewController(platform::ui::NavigationController& nav,
                                                    const platform::ui::ViewController::Ptr& shown,
                                                    bool animated) override;
    void alertViewDidDismissWithButtonIndex(platform::ui::AlertView& alert, long index) override;

    // The confirmation alert, not yet shown: OK and cancel when the confirmed action can be
    // carried out, a lone "OK" when it cannot.
    static platform::ui::AlertView::Ptr
    alertViewWithConfirmation(const KLVJSSignupConfirmation& confirmation,
                              bool canHandleConfirmedDirective,
                              std::weak_ptr<platform::ui::AlertViewDelegate> delegate);

    std::shared_ptr<KLVJSSignupStep> currentStep() const { return step_; }
    std::shared_ptr<platform::ui::NavigationController> navController() const {
        return nav_.lock();
    }
    void setNavController(std::weak_ptr<platform::ui::NavigationController> n) {
        nav_ = std::move(n);
    }
    unsigned long currentScreenIndex() const { return index_; }
    const std::vector<std::shared_ptr<Json>>& dataArray() const { return dataArray_; }
    const Json& pressedButtonsDict() const { return pressed_; }
    const std::map<unsigned long, platform::ui::ViewController::Ptr>& dialogControllers() const {
        return controllers_;
    }
    std::shared_ptr<KLVJSSignupButton> buttonToConfirm() const { return toConfirm_.lock(); }
    const Services& services() const { return services_; }

protected:
    // A new step controller of the receiver's own kind.
    virtual Ptr makeStepController() const;
    // For kinds made by their own initialisation; before the step is set up.
    void adoptServices(const Services& services) { services_ = services; }
    NRVCashierWebService& webService() const;

private:
    class Submission;
    void submit(Json results);
    void payForReader(const std::shared_ptr<KLVJSSignupButton>& sender);
    void handleAnswer(bool success, const std::shared_ptr<KLVJSSignupStep>& step,
                      const std::optional<platform::Error>& error);
    void openURLAction(const std::string& action);
    void deleteOwner(const std::shared_ptr<KLVJSSignupButton>& sender);
    void markFieldError(platform::ui::ViewController& controller, const KLVJSSignupError& error);
    bool showErrorAlert(const platform::Error& error);

    std::shared_ptr<KLVJSSignupStep> step_;
    std::weak_ptr<platform::ui::NavigationController> nav_;
    unsigned long index_ = 0;
    std::vector<std::shared_ptr<Json>> dataArray_;
    Json pressed_ = Json::object();
    std::map<unsigned long, platform::ui::ViewController::Ptr> controllers_;
    std::weak_ptr<KLVJSSignupButton> toConfirm_;
    Services services_;
};

} // namespace payment
