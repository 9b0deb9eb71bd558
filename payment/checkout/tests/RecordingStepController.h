/*
 * Records what the checkout engine asks of its step controller and lets a test answer as the user.
 * The engine sets a direction handler and inserts screens; the test then calls direct, which
 * passes the decision to that handler. Inserted screens, error codes, buttons, steps and
 * directives are kept in the order they came. The dismiss directive is the one that is played
 * through, from the container's announcement to its closing callback.
 */
#pragma once

#include "payment/checkout/KLVCheckoutScreens.h"
#include "payment/checkout/KLVCheckoutStepController.h"
#include "platform/dispatch/MainQueue.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace payment::test {

// The screens of the layer above, as a test sees them: which screens the engine asked for, in
// order, and what it was told; a test plays the user through `direct`. Used on the main queue.
class RecordingStepController final : public KLVCheckoutStepController {
public:
    // One request for screens, with the key of the screen to present first.
    struct Insertion {
        Json screens;
        std::string firstScreenKey;
    };

    void setDirectionHandlerBlock(DirectionHandler handler) override {
        EXPECT_TRUE(platform::mainQueue().isCurrent());
        handler_ = std::move(handler);
        // Counts every setting, including one that clears the handler with an empty function.
        ++handlerSettings;
    }
    bool insertScreensFromJSONArray(const Json& screens,
                                    const std::string& presentScreenWithKey) override {
        EXPECT_TRUE(platform::mainQueue().isCurrent());
        // Recorded even when acceptsScreens makes the answer false, so a test can look at a
        // refused request.
        insertions.push_back({screens, presentScreenWithKey});
        return acceptsScreens;
    }
    Json passThroughParamsReset(bool reset) override {
        // Copied before the reset, so the caller still gets the old values. With a parameter set
        // and reset true, the first call returns it and the next returns an empty object.
        Json params = passThroughParams;
        if (reset) {
            passThroughParams = Json::object();
        }
        return params;
    }
    void dismissCheckoutFlowWithSDKErrorCode(long code) override {
        EXPECT_TRUE(platform::mainQueue().isCurrent());
        dismissedWithCodes.push_back(code);
    }

    using ScreenFactory = std::function<platform::ui::ViewController::Ptr(
        const std::shared_ptr<KLVJSSignupScreen>&, RecordingStepController&)>;

    platform::ui::ViewController::Ptr
    dialogControllerForScreen(const std::shared_ptr<KLVJSSignupScreen>& screen) override {
        // Without a factory no screen is made. The factory also gets this controller, so a screen
        // it builds can call direct later.
        return screenFactory ? screenFactory(screen, *this) : nullptr;
    }
    void resetNavigationControllerUpToViewController(
        const platform::ui::ViewController::Ptr& vc) override {
        currentScreen = vc;
    }
    void setNavController(std::weak_ptr<KLVCheckoutContainer> container) override {
        navController = std::move(container);
    }
    void handleSignupButton(const std::shared_ptr<KLVJSSignupButton>& button,
                            bool presentConfirmationIfNeeded) override {
        // The two vectors grow together: entry n of confirmationsAsked belongs to button n.
        handledButtons.push_back(button);
        confirmationsAsked.push_back(presentConfirmationIfNeeded);
    }
    void presentNextSignupStep(std::shared_ptr<KLVJSSignupStep> step) override {
        nextSteps.push_back(step);
    }
    // "dismiss" as the dialog subsystem answers it: will-handle, the exit, the dismissal, and
    // did-handle once the container is gone.
    void handleDirective(const std::shared_ptr<KLVJSSignupDirective>& directive,
                         const std::shared_ptr<KLVJSSignupButton>&) override {
        // A null directive or one without an action is recorded as an empty string, so the number
        // of entries still equals the number of calls.
        directiveActions.push_back(directive ? directive->action().value_or("") : "");
        auto container = navController.lock();
        if (!container || directiveActions.back() != "dismiss") {
            return;
        }
        // The container is told before anything closes, and the event is noted once that call has
        // returned.
        container->paymentDialogStepControllerWillHandleDismissAction(*this, true);
        events.push_back("will-handle");
        // true converts to direction 1. The handler hears of the exit before the dismissal starts;
        // with no handler set this does nothing and the dismissal goes on.
        direct(true);
        // The callback holds the container weakly so as not to prolong its life. If it is gone by
        // then, "dismissed" is the last event; otherwise the list reads will-handle, dismissed,
        // did-handle.
        std::weak_ptr<KLVCheckoutContainer> weak = container;
        container->viewController()->dismiss(true, [this, weak] {
            events.push_back("dismissed");
            if (auto shown = weak.lock()) {
                shown->paymentDialogStepControllerDidHandleDismissAction(*this, true);
                events.push_back("did-handle");
            }
        });
    }

    // What a screen does on a decision or when it is left; false when no handler is set.
    bool direct(long direction, std::optional<Json> parameters = std::nullopt,
                std::optional<std::string> methodName = std::nullopt) {
        // Returning false lets a test see that the engine has not set a handler, or has cleared
        // it, without calling an empty function.
        if (!handler_) {
            return false;
        }
        handler_(direction, std::move(parameters), std::move(methodName));
        return true;
    }
    bool hasHandler() const { return static_cast<bool>(handler_); }
    // The refs of the first screens asked for, in order.
    std::vector<std::string> firstScreenKeys() const {
        std::vector<std::string> keys;
        for (const auto& insertion : insertions) {
            keys.push_back(insertion.firstScreenKey);
        }
        return keys;
    }

    // Insertions succeed unless a test turns this off to see how the engine copes with a refusal.
    bool acceptsScreens = true;
    Json passThroughParams = Json::object();
    std::vector<Insertion> insertions;
    std::vector<long> dismissedWithCodes;
    int handlerSettings = 0;
    ScreenFactory screenFactory;
    platform::ui::ViewController::Ptr currentScreen;
    std::weak_ptr<KLVCheckoutContainer> navController;
    std::vector<std::shared_ptr<KLVJSSignupButton>> handledButtons;
    std::vector<bool> confirmationsAsked;
    std::vector<std::shared_ptr<KLVJSSignupStep>> nextSteps;
    std::vector<std::string> directiveActions;
    std::vector<std::string> events;

private:
    DirectionHandler handler_;
};

} // namespace payment::test
