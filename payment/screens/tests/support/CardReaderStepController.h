/*
 * Stands in for the checkout's step controller by recording what it is handed in public members,
 * which a test reads afterwards. Most calls only append to a list; a "dismiss" directive also
 * calls back into the container and the stored direction handler. For that, setNavController must
 * have been given a container that is still alive.
 */
#pragma once

#include "payment/checkout/KLVCheckoutScreens.h"
#include "payment/checkout/KLVCheckoutStepController.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace payment::test {

// The step controller of the checkout's server screens, as a test sees it: the screens it was
// asked to show, the buttons handed to it, the parameters it passes through; "dismiss" ends the
// container as the dialog subsystem does.
class CardReaderStepController final : public KLVCheckoutStepController {
public:
    void setDirectionHandlerBlock(DirectionHandler handler) override {
        handler_ = std::move(handler);
    }
    bool insertScreensFromJSONArray(const Json& screens,
                                    const std::string& presentScreenWithKey) override {
        insertedScreens.push_back(screens);
        firstScreenKeys.push_back(presentScreenWithKey);
        return true;
    }
    Json passThroughParamsReset(bool reset) override {
        // Copied before the reset, so the caller receives the old parameters and only the next
        // call finds an empty object.
        Json params = passThroughParams;
        if (reset) {
            passThroughParams = Json::object();
        }
        return params;
    }
    void dismissCheckoutFlowWithSDKErrorCode(long code) override { dismissCodes.push_back(code); }
    void setNavController(std::weak_ptr<KLVCheckoutContainer> container) override {
        navController = std::move(container);
    }
    void handleSignupButton(const std::shared_ptr<KLVJSSignupButton>& button, bool) override {
        handledButtonRefs.push_back(button ? button->ref().value_or("") : "");
    }
    void presentNextSignupStep(std::shared_ptr<KLVJSSignupStep> step) override {
        // A null step counts as one without screens. The list is a temporary that the loop keeps
        // alive until it ends.
        for (const auto& screen : step ? step->screens() : KLVJSSignupStep::ScreenList{}) {
            nextScreenRefs.push_back(screen ? screen->ref().value_or("") : "");
        }
    }
    void handleDirective(const std::shared_ptr<KLVJSSignupDirective>& directive,
                         const std::shared_ptr<KLVJSSignupButton>&) override;
    Json passThroughParams = Json::object();
    std::vector<Json> insertedScreens;
    std::vector<std::string> firstScreenKeys;
    std::vector<long> dismissCodes;
    std::vector<std::string> handledButtonRefs;
    std::vector<std::string> nextScreenRefs;
    std::vector<std::string> directives;
    // Set between the container's two dismissal calls, after the handler has run.
    bool dismissed = false;
    // Weak, so this controller does not keep the container alive; once it is gone, "dismiss" is
    // recorded and nothing more happens.
    std::weak_ptr<KLVCheckoutContainer> navController;

private:
    DirectionHandler handler_;
};

} // namespace payment::test
