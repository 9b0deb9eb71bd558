/*
 * Implements the actions behind the walkthrough's buttons: calling support, retrying, showing a
 * busy overlay and leaving. Account details from the web service supply the phone number, and
 * without them the support call does nothing. Dismissal and retry go through virtual methods, so a
 * subclass changes what a button does without rewiring it. The overlay pointer doubles as the
 * record of whether the overlay is showing.
 */
#include "payment/reader-setup/audio-walkthrough/KLVWalkthroughReaderViewController.h"

#include "platform/foundation/URLOpener.h"
#include "platform/ui/LayerAnimation.h"

namespace payment {

using platform::ui::BarButtonItem;

// The pointer given to setWebService() is not owned, so that service must outlive this controller
// or be reset to null, which brings back the default service.
NRVCashierWebService& KLVWalkthroughReaderViewController::webService() const {
    return webService_ ? *webService_ : NRVCashierWebService::defaultService();
}

std::optional<platform::URL> KLVWalkthroughReaderViewController::supportPhoneUrl() const {
    const auto& details = webService().accountDetails();
    return details ? details->supportPhoneNumberURL() : std::nullopt;
}

std::string KLVWalkthroughReaderViewController::supportPhoneNumberForDisplay() const {
    const auto& details = webService().accountDetails();
    return details ? details->supportPhoneNumberDisplayString() : std::string();
}

void KLVWalkthroughReaderViewController::callSupportFromButton() {
    if (const auto url = supportPhoneUrl()) {
        platform::URLOpener::shared().openURL(*url);
    }
}

// Calls do not nest: a second one while the overlay shows is ignored, and a single
// dismissActivityView() ends it.
void KLVWalkthroughReaderViewController::showActivityView() {
    if (activityView_) {
        return;
    }
    activityView_ = platform::ui::make<ZUDNetworkActivityView>();
    activityView_->showInView(viewPtr());
    setButtonsEnabled(false);
}

// Buttons are enabled and shown again even when no overlay was up, so this also undoes a separate
// setButtonsEnabled(false).
void KLVWalkthroughReaderViewController::dismissActivityView() {
    if (activityView_) {
        activityView_->dismiss();
    }
    activityView_.reset();
    setButtonsEnabled(true);
}

// Hiding applies to every button view, but only those that are Controls can also be disabled.
void KLVWalkthroughReaderViewController::setButtonsEnabled(bool enabled) {
    for (const auto& button : buttons()) {
        if (auto* control = dynamic_cast<platform::ui::Control*>(button.get())) {
            control->setEnabled(enabled);
        }
        button->setHidden(!enabled);
    }
}

void KLVWalkthroughReaderViewController::setLeftBarButtonItemVisible(bool visible, bool) {
    if (!visible) {
        navigationItem().setLeftBarButtonItem(nullptr);
        return;
    }
    // The controller reaches this closure through its navigation item, so a strong capture would
    // keep the controller alive forever. If it is already gone, lock() gives null, the cast keeps
    // it null and the tap is ignored.
    std::weak_ptr<ViewController> weak = weak_from_this();
    navigationItem().setLeftBarButtonItem(
        std::make_shared<BarButtonItem>(platform::ui::SystemItem::Cancel, [weak](BarButtonItem&) {
            if (auto self =
                    std::static_pointer_cast<KLVWalkthroughReaderViewController>(weak.lock())) {
                self->dismissFromButton();
            }
        }));
}

void KLVWalkthroughReaderViewController::dismissFromButton() {
    dismissFromButton(false);
}

void KLVWalkthroughReaderViewController::dismissWithSuccessFromButton() {
    dismissFromButton(true);
}

// Here both outcomes end in the same animated dismissal; the flag only matters to an override.
void KLVWalkthroughReaderViewController::dismissFromButton(bool) {
    dismiss(true);
}

void KLVWalkthroughReaderViewController::retryConnectionFromButton() {
    if (!retryConnectingToDevice()) {
        shakePictures();
    }
}

// Shakes each page of the picture row (row 0), and does nothing when that row does not exist.
void KLVWalkthroughReaderViewController::shakePictures() {
    auto pictures = columnPagingScrollViewAtIndex(0);
    if (!pictures) {
        return;
    }
    for (const auto& page : pictures->subviews()) {
        auto shake = std::make_shared<platform::ui::KeyframeAnimation>(
            kShakeKey,
            std::vector<platform::ui::AnimationValue>{0.0, kShakeAngle, -kShakeAngle, kShakeAngle,
                                                      -kShakeAngle, 0.0},
            platform::seconds(kShakeSeconds));
        // One timing function per gap between keyframes: six values make five gaps. Adding or
        // removing an angle means changing this count too.
        shake->timingFunctions.assign(5, platform::ui::TimingFunction::EaseOut);
        page->layer().addAnimation(shake, kShakeKey);
    }
}

} // namespace payment
