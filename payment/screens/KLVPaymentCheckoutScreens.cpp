/*
 * Supplies the screens a checkout asks for, as a layer over an optional earlier set. The checkout
 * container and the rotating navigation controller are built here in any case, and a step
 * controller comes from the injected factory if there is one. The remaining requests go to the
 * earlier set, or to this class's own fallback when there is none. Installing reads the current
 * set and wraps it, so a further install adds another layer.
 */
#include "payment/screens/KLVPaymentCheckoutScreens.h"

#include "payment/checkout/ZUDPaymentManager.h"
#include "payment/screens/KLVPaymentNavigationController.h"
#include "payment/screens/KLVSDKLoginScreen.h"
#include "payment/screens/ZUDKeychainManager.h"
#include "payment/screens/ZUDWelcomeNavigationController.h"

namespace payment {

using platform::ui::ViewController;

// Both makeStepController and others may be empty, but paymentManager has to be callable because
// makeCheckoutContainer invokes it unchecked.
KLVPaymentCheckoutScreens::KLVPaymentCheckoutScreens(StepControllerFactory makeStepController,
                                                     PaymentManagerAccess paymentManager,
                                                     std::shared_ptr<KLVCheckoutScreens> others)
    : makeStepController_(std::move(makeStepController)),
      paymentManager_(std::move(paymentManager)), others_(std::move(others)) {}

void KLVPaymentCheckoutScreens::setupAppearances() {
    if (others_) {
        others_->setupAppearances();
    }
}

KLVReaderStatusTooltipCentre& KLVPaymentCheckoutScreens::readerStatusTooltipCentre() {
    // This object implements the interface itself, so it can stand in for a missing set; the
    // reference is only good as long as its owner lives.
    return others_ ? others_->readerStatusTooltipCentre() : *this;
}

KLVRememberedCredentials& KLVPaymentCheckoutScreens::rememberedCredentials() {
    return others_ ? others_->rememberedCredentials() : *this;
}

void KLVPaymentCheckoutScreens::resetRememberedUsernameAndPassword() {
    ZUDKeychainManager().resetRememberedUsernameAndPassword();
}

void KLVPaymentCheckoutScreens::resetRememberedPassword() {
    ZUDKeychainManager().resetRememberedPassword();
}

std::shared_ptr<KLVLoginScreen> KLVPaymentCheckoutScreens::makeLoginScreen() {
    return others_ ? others_->makeLoginScreen() : std::make_shared<KLVSDKLoginScreen>();
}

ViewController::Ptr
KLVPaymentCheckoutScreens::makeLoginContainer(const ViewController::Ptr& login) {
    return others_ ? others_->makeLoginContainer(login)
                   : std::make_shared<ZUDWelcomeNavigationController>(login);
}

std::shared_ptr<KLVCheckoutStepController>
KLVPaymentCheckoutScreens::makeStepController(std::shared_ptr<KLVJSSignupStep> step) {
    if (makeStepController_) {
        return makeStepController_(std::move(step));
    }
    // With neither a factory nor an earlier set the result is null, which callers have to expect.
    return others_ ? others_->makeStepController(std::move(step)) : nullptr;
}

std::shared_ptr<KLVCheckoutContainer>
KLVPaymentCheckoutScreens::makeCheckoutContainer(const ViewController::Ptr& firstScreen) {
    // The manager is looked up when a container is made, not when the screens are installed.
    return std::make_shared<KLVPaymentNavigationController>(firstScreen, paymentManager_());
}

std::shared_ptr<KLVCheckoutPreferenceScreen>
KLVPaymentCheckoutScreens::makeCheckoutPreferenceScreen() {
    return others_ ? others_->makeCheckoutPreferenceScreen() : nullptr;
}

ViewController::Ptr KLVPaymentCheckoutScreens::makeNavigationControllerWithDefaultRotation(
    const ViewController::Ptr& root) {
    return std::make_shared<KLVNavigationControllerWithDefaultRotation>(root);
}

void installPaymentCheckoutScreens(
    KLVPaymentCheckoutScreens::StepControllerFactory makeStepController) {
    // The arguments are evaluated before setCheckoutScreens runs, so checkoutScreens() still
    // yields the previous set, which becomes the new object's fallback.
    setCheckoutScreens(std::make_shared<KLVPaymentCheckoutScreens>(
        std::move(makeStepController),
        []() -> ZUDPaymentManager& { return ZUDPaymentManager::sharedInstance(); },
        checkoutScreens()));
}

} // namespace payment
