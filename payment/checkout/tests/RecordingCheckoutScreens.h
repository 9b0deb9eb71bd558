/*
 * Stands in for the checkout's screens so that a test can play the user and look at what was asked
 * for. RecordingCheckoutScreens is the factory: it hands out recording screens and keeps a shared
 * pointer to them in its vectors, where the test finds them. Code under test sets completions on
 * these objects, and the test fires them through report, finish or end. Flags and outcomes set on
 * the factory are copied into an object when it is made, so they have to be set beforehand.
 */
#pragma once

#include "payment/checkout/KLVCheckoutScreens.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/ui/NavigationController.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace payment::testing {

using platform::ui::ViewController;

// The login screen: the test answers for the user.
class RecordingLoginScreen final : public KLVLoginScreen {
public:
    void setLoginCompletionBlock(LoginCompletion completion) override {
        completion_ = std::move(completion);
    }
    ViewController::Ptr viewController() override { return screen; }
    // Needs a completion to have been set. It is not used up, so a test can report a failed login
    // and then a successful one on the same screen.
    void report(const std::optional<platform::Error>& error, bool success) {
        completion_(error, success);
    }

    ViewController::Ptr screen = std::make_shared<ViewController>();

private:
    LoginCompletion completion_;
};

// The step controller: the first screen is a plain screen titled with the record's ref.
class RecordingStepController final : public KLVCheckoutStepController {
public:
    explicit RecordingStepController(std::shared_ptr<KLVJSSignupStep> step)
        : step(std::move(step)) {}

    // Directions and inserted screens play no part in this double: the handler is dropped,
    // insertions are refused and there are no parameters to pass through.
    void setDirectionHandlerBlock(DirectionHandler) override {}
    bool insertScreensFromJSONArray(const Json&, const std::string&) override { return false; }
    Json passThroughParamsReset(bool) override { return Json::object(); }
    void dismissCheckoutFlowWithSDKErrorCode(long code) override { dismissedWithCode = code; }

    ViewController::Ptr
    dialogControllerForScreen(const std::shared_ptr<KLVJSSignupScreen>& screen) override {
        // Recorded before the check below, so a request that gets no screen still shows up.
        screensAsked.push_back(screen);
        if (!makesScreens) {
            return nullptr;
        }
        auto made = std::make_shared<ViewController>();
        // A missing screen and a screen without a ref both give an empty title.
        made->setTitle(screen && screen->ref() ? *screen->ref() : "");
        return made;
    }
    void resetNavigationControllerUpToViewController(const ViewController::Ptr& vc) override {
        currentScreen = vc;
    }
    void setNavController(std::weak_ptr<KLVCheckoutContainer> container) override {
        // Held weakly because the container holds this controller by shared pointer; two strong
        // references would keep both alive for good.
        navController = std::move(container);
    }

    std::shared_ptr<KLVJSSignupStep> step;
    bool makesScreens = true;
    std::vector<std::shared_ptr<KLVJSSignupScreen>> screensAsked;
    ViewController::Ptr currentScreen;
    std::weak_ptr<KLVCheckoutContainer> navController;
    std::optional<long> dismissedWithCode;
};

// The checkout container: at its end it takes what `outcome` gives, as the real one takes the
// payment manager's last transaction and the request's error.
class RecordingCheckoutContainer final : public KLVCheckoutContainer {
public:
    using Outcome = std::function<
        std::pair<std::shared_ptr<KLVJSCheckoutTransaction>, std::optional<platform::Error>>()>;

    // The parameter is moved from by the first initialiser, so the second has to read the member
    // through this. That works because firstScreen is declared before container and members are
    // initialised in order of declaration.
    explicit RecordingCheckoutContainer(ViewController::Ptr firstScreen)
        : firstScreen(std::move(firstScreen)),
          container(std::make_shared<platform::ui::NavigationController>(this->firstScreen)) {}

    void setCheckoutFlow(std::shared_ptr<KLVJSCheckoutObject> f) override { flow = std::move(f); }
    void
    setCurrentDialogStepController(std::shared_ptr<KLVCheckoutStepController> controller) override {
        stepController = std::move(controller);
    }
    void setDelegate(std::weak_ptr<KLVCheckoutStepController> d) override {
        delegate = std::move(d);
    }
    void setCompletionBlock(Completion c) override { completion_ = std::move(c); }
    void dismissCheckoutFlow() override {
        // The end comes from the dismissal's callback, so the completion runs after the container
        // has gone. The callback captures this, which must live until then; the factory's
        // containers vector holds it.
        container->dismiss(true, [this] { end(); });
    }
    ViewController::Ptr viewController() override { return container; }

    // Forgets the completion and runs it once.
    void end() {
        auto completion = std::move(completion_);
        // A moved-from std::function is left in an unspecified state, so it is emptied explicitly.
        // Doing so before the call means a second end finds nothing to run, and a completion set
        // during the call is not wiped out.
        completion_ = nullptr;
        // Without an outcome the completion gets a null transaction and no error. The outcome is
        // asked even when no completion is set.
        auto [transaction, error] = outcome ? outcome() : Outcome::result_type{};
        if (completion) {
            completion(transaction, error);
        }
    }

    ViewController::Ptr firstScreen;
    std::shared_ptr<platform::ui::NavigationController> container;
    std::shared_ptr<KLVJSCheckoutObject> flow;
    std::shared_ptr<KLVCheckoutStepController> stepController;
    std::weak_ptr<KLVCheckoutStepController> delegate;
    Outcome outcome;

private:
    Completion completion_;
};

// A preference screen that the test closes with finish.
class RecordingPreferenceScreen final : public KLVCheckoutPreferenceScreen {
public:
    void setCompletionBlock(Completion c) override { completion_ = std::move(c); }
    ViewController::Ptr viewController() override { return screen; }
    // The user is done: the screen goes, then reports.
    void finish() {
        // The screen must already sit in a navigation controller and have its completion set.
        // Success is reported from the dismissal's callback, so the code under test hears of it
        // once the screen is gone.
        screen->navigationController()->dismiss(true, [this] { completion_(true, std::nullopt); });
    }

    ViewController::Ptr screen = std::make_shared<ViewController>();

private:
    Completion completion_;
};

// Everything the facade makes of the screens, kept for the test to answer and inspect.
class RecordingCheckoutScreens final : public KLVCheckoutScreens,
                                       public KLVReaderStatusTooltipCentre,
                                       public KLVRememberedCredentials {
public:
    void setupAppearances() override { ++appearanceSetups; }
    // One object plays the factory, the tooltip centre and the remembered credentials, so a test
    // reads all their state in one place.
    KLVReaderStatusTooltipCentre& readerStatusTooltipCentre() override { return *this; }
    KLVRememberedCredentials& rememberedCredentials() override { return *this; }
    bool enabled() const override { return tooltipsEnabled; }
    void setEnabled(bool e) override { tooltipsEnabled = e; }
    void resetRememberedUsernameAndPassword() override {
        rememberedUsername.reset();
        rememberedPassword.reset();
    }
    // Leaves an empty password, while the full reset above leaves none at all, so a test can tell
    // which of the two was called.
    void resetRememberedPassword() override { rememberedPassword = ""; }

    std::shared_ptr<KLVLoginScreen> makeLoginScreen() override {
        logins.push_back(std::make_shared<RecordingLoginScreen>());
        return logins.back();
    }
    ViewController::Ptr makeLoginContainer(const ViewController::Ptr& root) override {
        // Plain navigation controllers are handed out unrecorded; a test reaches them through the
        // root screen it already has.
        return std::make_shared<platform::ui::NavigationController>(root);
    }
    std::shared_ptr<KLVCheckoutStepController>
    makeStepController(std::shared_ptr<KLVJSSignupStep> step) override {
        stepControllers.push_back(std::make_shared<RecordingStepController>(std::move(step)));
        // Copied at creation: changing the factory's flag later affects just the controllers made
        // after that.
        stepControllers.back()->makesScreens = stepControllersMakeScreens;
        return stepControllers.back();
    }
    std::shared_ptr<KLVCheckoutContainer>
    makeCheckoutContainer(const ViewController::Ptr& firstScreen) override {
        containers.push_back(std::make_shared<RecordingCheckoutContainer>(firstScreen));
        // The outcome is copied too, but a test can still replace it on the container itself until
        // the end comes.
        containers.back()->outcome = containerOutcome;
        return containers.back();
    }
    std::shared_ptr<KLVCheckoutPreferenceScreen> makeCheckoutPreferenceScreen() override {
        preferenceScreens.push_back(std::make_shared<RecordingPreferenceScreen>());
        return preferenceScreens.back();
    }
    ViewController::Ptr
    makeNavigationControllerWithDefaultRotation(const ViewController::Ptr& root) override {
        return std::make_shared<platform::ui::NavigationController>(root);
    }

    int appearanceSetups = 0;
    bool tooltipsEnabled = true;
    // Both start filled so that a reset is visible.
    std::optional<std::string> rememberedUsername = "ada@example.com";
    std::optional<std::string> rememberedPassword = "remembered-pw";
    bool stepControllersMakeScreens = true;
    RecordingCheckoutContainer::Outcome containerOutcome;
    std::vector<std::shared_ptr<RecordingLoginScreen>> logins;
    std::vector<std::shared_ptr<RecordingStepController>> stepControllers;
    std::vector<std::shared_ptr<RecordingCheckoutContainer>> containers;
    std::vector<std::shared_ptr<RecordingPreferenceScreen>> preferenceScreens;
};

} // namespace payment::testing
