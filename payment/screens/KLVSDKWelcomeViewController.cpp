/*
 * Runs the login form through its states: editing, asking for location, logging in, and then
 * success or failure. A tap on the login button first asks for the location permission, and only a
 * granted answer goes on to the login attempt. The flag isLoggingIn_ decides what is enabled,
 * dimmed and focused, and setIsLoggingIn redraws the form when it changes. Success and cancelling
 * are reported through the completion block, while a failed login shows an alert and leaves the
 * form usable for another try.
 */
#include "payment/screens/KLVSDKWelcomeViewController.h"

#include "payment/NRVUIElements/ErrorAlertLocalization.h"
#include "payment/NRVUIElements/KLVColorStyle.h"
#include "payment/checkout/ZUDLocationManager.h"
#include "payment/webservice/WebServiceErrors.h"

#include "platform/dispatch/MainQueue.h"

#include <algorithm>

namespace payment {

namespace {
// The failure alert waits for the form's return to settle.
constexpr auto failureAlertDelay = platform::milliseconds(600);
} // namespace

void KLVSDKWelcomeViewController::viewDidLoad() {
    KLVWelcomeViewController::viewDidLoad();
    view().setBackgroundColor(colorForStyle(2).value_or(platform::ui::Color::clear()));
    // Both fields share one handler because the button depends on the pair: an edit in either
    // checks the two together.
    for (auto* field : {&textFieldEmail(), &textFieldPassword()}) {
        field->addAction(platform::ui::ControlEvent::EditingChanged,
                         [this](auto&) { textFieldValueChanged(); });
    }
}

void KLVSDKWelcomeViewController::viewWillAppear(bool animated) {
    KLVWelcomeViewController::viewWillAppear(animated);
    updateNavigationBarHidden(false, false);
    updateSpacingForOrientation(KLVInterfaceOrientationPortrait);
    // This looks at the fields alone. The next call also takes the login state into account, so it
    // must come second or the button could be enabled during a login.
    updateLoginButtonState();
    updateForLoginStateAnimated(false);
    updateViewForCurrentLocationAuthorizationStatusAnimated(false);
}

void KLVSDKWelcomeViewController::viewDidAppear(bool animated) {
    KLVWelcomeViewController::viewDidAppear(animated);
    locationManager().startUpdatingLocation();
    updateFirstResponder();
}

void KLVSDKWelcomeViewController::viewWillDisappear(bool animated) {
    KLVWelcomeViewController::viewWillDisappear(animated);
    resignAllResponders();
}

void KLVSDKWelcomeViewController::viewDidLayoutSubviews() {
    // Frames are set here from the stored spacings, so a spacing change shows up only after a
    // layout pass.
    layoutForm(topSpacing_, elementsSpacing_);
    loggingIn_->setFrame(view().bounds());
    layoutLocationDeniedView();
}

// Follows the screen's bounds at every layout: the screen may appear before its container gives
// it its size (a sheet), and the window may change size while the panel shows. A navigation bar
// already sits above the screen's view, so only bars drawn over the view push the panel down.
void KLVSDKWelcomeViewController::layoutLocationDeniedView() {
    double inset = topLayoutGuideLength();
    auto size = view().bounds().size;
    // With an inset of 20, a view 480 high gives a panel starting at 20 and 460 high. The clamp
    // keeps the height from going negative while the view is still smaller than the inset, for
    // example before it has a size.
    locationDeniedView()->setFrame({{0, inset}, {size.width, std::max(0.0, size.height - inset)}});
}

void KLVSDKWelcomeViewController::setupLoggingInView() {
    // The base goes first because the lines below already use loggingIn_.
    KLVWelcomeViewController::setupLoggingInView();
    loggingIn_->updateStyle(1);
    loggingIn_->setFrame(view().bounds());
}

void KLVSDKWelcomeViewController::updateSpacingForOrientation(int orientation) {
    double s = deviceSpecificSpacingForOrientation(orientation);
    // Only the top spacing includes the navigation bar. With a spacing of 20 and a bar inset of
    // 64, the form starts at 84 while its elements stay 20 apart.
    topSpacing_ = s + navigationBarTopInset();
    elementsSpacing_ = s;
    view().setNeedsLayout();
}

void KLVSDKWelcomeViewController::updateForLoginStateAnimated(bool animated) {
    bool l = isLoggingIn_;
    if (l) {
        loggingIn_->updateText(username().value_or(""));
    }
    buttonLogin().setEnabled(!l && loginFieldsAreValid());
    textFieldEmail().setEnabled(!l);
    textFieldPassword().setEnabled(!l);
    // Changed outside the animation, so that the panel is already visible when its fade-in begins.
    loggingIn_->setHidden(!l);
    // The fade constant is in seconds and is cut to whole milliseconds, so 0.25 would become 250.
    // Without animation the duration is zero and the same block supplies the final values.
    auto duration = animated ? platform::milliseconds(static_cast<long>(
                                   KLVWelcomeViewControllerDefaultFadeDuration * 1000))
                             : platform::Duration::zero();
    platform::ui::View::animateSpring(duration, platform::Duration::zero(), 500.0, 0, [this, l] {
        loggingIn_->setAlpha(l ? 1.0 : 0);
        view().setBackgroundColor(colorForStyle(l ? 1 : 2).value_or(platform::ui::Color::clear()));
        if (cancelItem()) {
            cancelItem()->setEnabled(!l);
        }
        double alpha = l ? 0.3 : 1.0;
        textFieldEmail().setAlpha(alpha);
        textFieldPassword().setAlpha(alpha);
        buttonLogin().setAlpha(alpha);
    });
}

void KLVSDKWelcomeViewController::updateLoginButtonState() {
    buttonLogin().setEnabled(loginFieldsAreValid());
}

void KLVSDKWelcomeViewController::updateViewForCurrentLocationAuthorizationStatusAnimated(
    bool animated) {
    KLVWelcomeViewController::updateViewForCurrentLocationAuthorizationStatusAnimated(animated);
    // The base call may change whether the panel shows, so its frame and the keyboard focus are
    // both brought up to date afterwards.
    layoutLocationDeniedView();
    updateFirstResponder();
}

void KLVSDKWelcomeViewController::updateFirstResponder() {
    if (!locationHasBeenDenied() && !isLoggingIn_) {
        // A known user name leaves only the password to type, so focus skips the email field. When
        // location is denied or a login is running, the keyboard is dismissed instead.
        if (username()) {
            textFieldPassword().becomeFirstResponder();
        } else {
            textFieldEmail().becomeFirstResponder();
        }
    } else {
        resignAllResponders();
    }
}

void KLVSDKWelcomeViewController::resignAllResponders() {
    textFieldEmail().resignFirstResponder();
    textFieldPassword().resignFirstResponder();
}

void KLVSDKWelcomeViewController::buttonTappedCancelLogin() {
    // Cancelling is ignored during a login. Otherwise it reports false with no error, which is how
    // the block's receiver can recognise it.
    if (!isLoggingIn_) {
        runLoginCompletionBlockWithSuccess(false, std::nullopt);
    }
}

void KLVSDKWelcomeViewController::buttonTappedLogin(bool fromSender) {
    if (isLoggingIn_) {
        return;
    }
    resignAllResponders();
    // The answer arrives in a later main queue turn, when this controller may already be
    // destroyed. The weak token is checked before anything touches this.
    std::weak_ptr<bool> alive = alive_;
    requestLocationPermissionWithCompletionBlock([this, alive, fromSender](bool granted) {
        if (alive.expired()) {
            return;
        }
        if (granted) {
            tryLoginAnimated(fromSender);
        } else {
            updateViewForCurrentLocationAuthorizationStatusAnimated(true);
        }
    });
}

void KLVSDKWelcomeViewController::setIsLoggingIn(bool loggingIn) {
    bool changed = loggingIn != isLoggingIn_;
    isLoggingIn_ = loggingIn;
    // Setting the same value again starts no animation, so repeated calls are harmless to the
    // display.
    if (changed) {
        updateForLoginStateAnimated(true);
    }
}

bool KLVSDKWelcomeViewController::performLoginAnimated(bool animated) {
    // The base's result becomes the login state: true locks the form, and false leaves it
    // editable.
    setIsLoggingIn(KLVWelcomeViewController::performLoginAnimated(animated));
    return isLoggingIn_;
}

void KLVSDKWelcomeViewController::loginDidCompleteWithSuccess(
    bool success, const std::optional<platform::Error>& error) {
    // Cleared before the outcome is examined, so the form is unlocked on success and failure
    // alike.
    setIsLoggingIn(false);
    resignAllResponders();
    if (success) {
        runLoginCompletionBlockWithSuccess(true, error);
        return;
    }
    platform::Error shown = error.value_or(cashierWebService::defaultError());
    // The block captures only the error, not this, so the alert still appears if the screen goes
    // away during the delay.
    platform::mainQueue().after(failureAlertDelay, [shown] { showStandardAlertView(shown); });
}

void KLVSDKWelcomeViewController::runLoginCompletionBlockWithSuccess(
    bool success, const std::optional<platform::Error>& error) {
    if (!completion_) {
        return;
    }
    // The block runs in a later main queue turn with its own copy of the completion, so it may
    // release this controller. Note the argument order: error first, then success.
    platform::mainQueue().async(
        [completion = completion_, success, error] { completion(error, success); });
}

void KLVSDKWelcomeViewController::requestLocationPermissionWithCompletionBlock(
    PermissionCompletion completion) {
    locationManager().startUpdatingLocation();
    if (completion) {
        platform::mainQueue().async([completion = std::move(completion)] {
            // The status is read when this block runs, not when the request was made.
            completion(ZUDLocationManager::hasSufficientAuthorizationStatus());
        });
    }
}

} // namespace payment
