#include "payment/NRVUIElements/KitCheckoutUserInterface.h"

#include "payment/NRVUIElements/ErrorAlertLocalization.h"
#include "payment/NRVUIElements/ZUDNetworkActivityView.h"

namespace payment {

namespace {

// The engine's handle on one overlay: the first dismissal counts, and a handle dropped
// without one still takes the overlay (and its block on input) away.
class OverlayHandle final : public KLVActivityOverlay {
public:
    OverlayHandle() : view_(platform::ui::make<ZUDNetworkActivityView>()) { view_->show(); }
    ~OverlayHandle() override { dismiss(); }
    OverlayHandle(const OverlayHandle&) = delete;
    OverlayHandle& operator=(const OverlayHandle&) = delete;

    void dismiss() override {
        if (auto view = std::exchange(view_, nullptr)) {
            view->dismiss();
        }
    }
    void dismissWithSuccess(bool success) override {
        if (auto view = std::exchange(view_, nullptr)) {
            view->dismissWithSuccess(success);
        }
    }

private:
    std::shared_ptr<ZUDNetworkActivityView> view_;
};

} // namespace

std::shared_ptr<KLVActivityOverlay> KitCheckoutUserInterface::showActivityOverlay() {
    return std::make_shared<OverlayHandle>();
}

void KitCheckoutUserInterface::showStandardAlert(const platform::Error& error) {
    showStandardAlertView(error);
}

void installKitCheckoutUserInterface() {
    setCheckoutUserInterface(std::make_shared<KitCheckoutUserInterface>());
}

} // namespace payment
