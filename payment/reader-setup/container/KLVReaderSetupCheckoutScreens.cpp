/*
 * Decorates the checkout screens already installed: it supplies its own preference screen and
 * sends the tooltip switches to the reader-state notification centre, while the other calls go
 * unchanged to the wrapped object. The installer takes the current screens, wraps them and puts
 * the wrapper in their place, so the screens to be wrapped have to be installed first.
 */
#include "payment/reader-setup/container/KLVReaderSetupCheckoutScreens.h"

#include "payment/reader-setup/audio-walkthrough/ZUDCardReaderStateUINotificationCenter.h"
#include "payment/reader-setup/container/ZUDSettingReaderManualSelectVC.h"

#include <utility>

namespace payment {

using platform::ui::ViewController;

namespace {

// Adapts the reader selection screen to the interface the checkout expects. Callers share
// ownership of the screen, so it can outlive this adapter.
class PreferenceScreen final : public KLVCheckoutPreferenceScreen {
public:
    PreferenceScreen() : screen_(ZUDSettingReaderManualSelectVC::create()) {}

    void setCompletionBlock(Completion completion) override {
        // The callback owns the completion and does not refer to this adapter, so it still works
        // once the adapter is gone. An empty completion is accepted and simply not called.
        screen_->setCompletionBlock([completion = std::move(completion)](
                                        bool success, std::optional<platform::Error> error) {
            if (completion) {
                completion(success, error);
            }
        });
    }
    ViewController::Ptr viewController() override { return screen_; }

private:
    std::shared_ptr<ZUDSettingReaderManualSelectVC> screen_;
};

} // namespace

// The wrapped screens must not be null, because the forwarding methods use them unchecked. The
// tooltip centre is held by reference and must outlive this object.
KLVReaderSetupCheckoutScreens::KLVReaderSetupCheckoutScreens(
    std::shared_ptr<KLVCheckoutScreens> others, ZUDCardReaderStateUINotificationCenter& tooltips)
    : others_(std::move(others)), tooltips_(tooltips) {}

void KLVReaderSetupCheckoutScreens::setupAppearances() {
    others_->setupAppearances();
}

KLVRememberedCredentials& KLVReaderSetupCheckoutScreens::rememberedCredentials() {
    return others_->rememberedCredentials();
}

std::shared_ptr<KLVLoginScreen> KLVReaderSetupCheckoutScreens::makeLoginScreen() {
    return others_->makeLoginScreen();
}

ViewController::Ptr
KLVReaderSetupCheckoutScreens::makeLoginContainer(const ViewController::Ptr& loginScreen) {
    return others_->makeLoginContainer(loginScreen);
}

std::shared_ptr<KLVCheckoutStepController>
KLVReaderSetupCheckoutScreens::makeStepController(std::shared_ptr<KLVJSSignupStep> step) {
    return others_->makeStepController(std::move(step));
}

std::shared_ptr<KLVCheckoutContainer>
KLVReaderSetupCheckoutScreens::makeCheckoutContainer(const ViewController::Ptr& firstScreen) {
    return others_->makeCheckoutContainer(firstScreen);
}

std::shared_ptr<KLVCheckoutPreferenceScreen>
KLVReaderSetupCheckoutScreens::makeCheckoutPreferenceScreen() {
    return std::make_shared<PreferenceScreen>();
}

ViewController::Ptr KLVReaderSetupCheckoutScreens::makeNavigationControllerWithDefaultRotation(
    const ViewController::Ptr& root) {
    return others_->makeNavigationControllerWithDefaultRotation(root);
}

bool KLVReaderSetupCheckoutScreens::enabled() const {
    return tooltips_.enabled();
}

void KLVReaderSetupCheckoutScreens::setEnabled(bool enabled) {
    tooltips_.setEnabled(enabled);
}

void KLVReaderSetupCheckoutScreens::setShouldShowTooltipsForReaderStatusChanges(bool show) {
    tooltips_.setShouldShowTooltipsForReaderStatusChanges(show);
}

// Does nothing when no checkout screens are installed yet. A second call would wrap the first
// wrapper, adding one more layer of forwarding.
void installReaderSetupCheckoutScreens(ZUDCardReaderStateUINotificationCenter& tooltips) {
    if (auto others = checkoutScreens()) {
        setCheckoutScreens(std::make_shared<KLVReaderSetupCheckoutScreens>(others, tooltips));
    }
}

} // namespace payment
