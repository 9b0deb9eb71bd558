#pragma once

#include "payment/checkout/KLVCheckoutScreens.h"

#include <memory>

namespace payment {

class ZUDCardReaderStateUINotificationCenter;

// The checkout screens with the reader set-up's own pieces: the checkout preferences screen and
// the reader-state tooltips. Everything else comes from the screens installed before.
class KLVReaderSetupCheckoutScreens final : public KLVCheckoutScreens,
                                            public KLVReaderStatusTooltipCentre {
public:
    KLVReaderSetupCheckoutScreens(std::shared_ptr<KLVCheckoutScreens> others,
                                  ZUDCardReaderStateUINotificationCenter& tooltips);

    void setupAppearances() override;
    KLVReaderStatusTooltipCentre& readerStatusTooltipCentre() override { return *this; }
    KLVRememberedCredentials& rememberedCredentials() override;
    std::shared_ptr<KLVLoginScreen> makeLoginScreen() override;
    platform::ui::ViewController::Ptr
    makeLoginContainer(const platform::ui::ViewController::Ptr& loginScreen) override;
    std::shared_ptr<KLVCheckoutStepController>
    makeStepController(std::shared_ptr<KLVJSSignupStep> step) override;
    std::shared_ptr<KLVCheckoutContainer>
    makeCheckoutContainer(const platform::ui::ViewController::Ptr& firstScreen) override;
    std::shared_ptr<KLVCheckoutPreferenceScreen> makeCheckoutPreferenceScreen() override;
    platform::ui::ViewController::Ptr makeNavigationControllerWithDefaultRotation(
        const platform::ui::ViewController::Ptr& root) override;

    bool enabled() const override;
    void setEnabled(bool enabled) override;
    void setShouldShowTooltipsForReaderStatusChanges(bool show) override;

private:
    std::shared_ptr<KLVCheckoutScreens> others_;
    ZUDCardReaderStateUINotificationCenter& tooltips_;
};

// Installs these over the checkout screens installed so far (which must exist).
void installReaderSetupCheckoutScreens(ZUDCardReaderStateUINotificationCenter& tooltips);

} // namespace payment
