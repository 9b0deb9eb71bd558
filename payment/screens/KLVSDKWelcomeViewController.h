/*
 * Extends the welcome form with a login state, a completion block and spacing of its own. The
 * overrides hook into the base's life cycle, location and login steps, and most of them call the
 * base before adding their own work. The login state should change only through setIsLoggingIn,
 * because that is what redraws the form.
 */
#pragma once

#include "payment/checkout/KLVCheckoutScreens.h"
#include "payment/screens/KLVWelcomeViewController.h"

namespace payment {

// The login screen the package shows: the form with its logging-in state, the location
// request, spacing by screen size and the first-responder rules, reporting through a block.
class KLVSDKWelcomeViewController : public KLVWelcomeViewController {
public:
    using LoginCompletion = KLVLoginScreen::LoginCompletion;

    // Replaces any earlier block. An empty one is allowed, and results are then dropped silently.
    void setLoginCompletionBlock(LoginCompletion completion) {
        completion_ = std::move(completion);
    }
    bool isLoggingIn() const { return isLoggingIn_; }
    void setIsLoggingIn(bool loggingIn);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;
    void setupLoggingInView() override;
    void updateSpacingForOrientation(int orientation);
    void updateForLoginStateAnimated(bool animated);
    void updateLoginButtonState();
    void updateViewForCurrentLocationAuthorizationStatusAnimated(bool animated) override;
    void updateFirstResponder();
    void resignAllResponders();
    void buttonTappedCancelLogin() override;
    void buttonTappedLogin(bool fromSender) override;
    void textFieldValueChanged() { updateLoginButtonState(); }
    // Returns whether a login is now under way, which is also the state it has just stored.
    bool performLoginAnimated(bool animated) override;
    void loginDidCompleteWithSuccess(bool success,
                                     const std::optional<platform::Error>& error) override;
    void runLoginCompletionBlockWithSuccess(bool success,
                                            const std::optional<platform::Error>& error);
    void requestLocationPermissionWithCompletionBlock(PermissionCompletion completion) override;

    double constraintTopSpacing() const { return topSpacing_; }
    double constraintElementsSpacing() const { return elementsSpacing_; }

private:
    void layoutLocationDeniedView();

    LoginCompletion completion_;
    bool isLoggingIn_ = false;
    // Both spacings stay zero until updateSpacingForOrientation runs, which viewWillAppear takes
    // care of.
    double topSpacing_ = 0;
    double elementsSpacing_ = 0;
};

} // namespace payment
