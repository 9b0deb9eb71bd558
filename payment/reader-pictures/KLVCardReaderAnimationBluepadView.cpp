/*
 * Shows the Bluetooth reader's picture for its current connection state and plays transaction
 * progress animations over it. Setup subscribes to the connect notification, which refreshes the
 * picture. Setting an animation prepares an animator, which starting and stopping then drive.
 * Whether overlays may show is shared state: choosing the picture sets it from the connection,
 * starting clears it, and the end of the stop transition sets it again.
 */
#include "payment/reader-pictures/KLVCardReaderAnimationBluepadView.h"

#include "payment/NRVUIElements/KLVSharedResources.h"
#include "payment/ReaderManager/PinPlusReader/transports/bluetooth/KLVBluetoothManager.h"
#include "payment/reader-pictures/KLVReaderPictureStatus.h"

namespace payment {

namespace opt = platform::ui::AnimationOption;

KLVCardReaderAnimationBluepadView::~KLVCardReaderAnimationBluepadView() {
    if (observer_) {
        KLVReaderPictureStatus::current().notificationCenter().removeObserver(*observer_);
    }
}

void KLVCardReaderAnimationBluepadView::setupContentView() {
    KLVCardReaderAnimationViewPinDevice::setupContentView();
    auto& centre = KLVReaderPictureStatus::current().notificationCenter();
    // Running setup again first drops the earlier registration, so one view never handles the same
    // notification twice.
    if (observer_) {
        centre.removeObserver(*observer_);
    }
    // A strong pointer here would let the notification centre keep the view alive, and the
    // destructor that unregisters it would never run.
    std::weak_ptr<View> weak = weak_from_this();
    observer_ = centre.addObserver(payment::KLVReaderBluetoothNotificationDidConnect,
                                   [weak](const platform::Notification&) {
                                       if (auto self = weak.lock()) {
                                           static_cast<KLVCardReaderAnimationBluepadView&>(*self)
                                               .KLVReaderBluetoothNotificationDidConnect();
                                       }
                                   });
}

void KLVCardReaderAnimationBluepadView::KLVReaderBluetoothNotificationDidConnect() {
    updateReaderImage();
}

platform::ui::Image::Ptr KLVCardReaderAnimationBluepadView::readerImage() {
    const auto& status = KLVReaderPictureStatus::current();
    // Both status callbacks may be unset. The reader then counts as not connected and not the lite
    // model. A lite reader that is not connected gives "payment-kelvoairlite-unconnected".
    bool connected = status.bluetoothReaderIsConnected && status.bluetoothReaderIsConnected();
    bool lite = status.currentBluetoothReaderType &&
                status.currentBluetoothReaderType() == KLVBluetoothReaderTypeAirLite;
    std::string name = lite ? "payment-kelvoairlite" : "payment-kelvoair";
    if (!connected) {
        name += "-unconnected";
    }
    setCanShowOverlays(connected);
    return kelvoSharedImageNamed(name);
}

void KLVCardReaderAnimationBluepadView::setAnimation(Animation animation) {
    KLVCardReaderAnimationViewPinDevice::setAnimation(std::move(animation));
    if (animator_) {
        animator_->stop();
    }
    // The argument has been moved from by now, so the animation is read back from the base class.
    animator_ =
        KLVCardReaderAnimator::animatorWithContainingView(readerImageView(), this->animation());
}

void KLVCardReaderAnimationBluepadView::startAnimation() {
    setCanShowOverlays(false);
    if (animator_) {
        animator_->start();
    }
}

void KLVCardReaderAnimationBluepadView::stopAnimation() {
    if (animator_) {
        animator_->stop();
    }
    // The view is captured by itself, so a new animator set during the half second does not change
    // which view is faded and removed.
    auto fading = animator_ ? animator_->animatorView() : nullptr;
    std::weak_ptr<View> weak = weak_from_this();
    platform::ui::transitionWithOptions(
        *readerImageView(), platform::ui::durationOfSeconds(0.5),
        opt::transitionCrossDissolve | opt::allowAnimatedContent,
        [fading] {
            if (fading) {
                fading->setAlpha(0);
            }
        },
        [weak, fading](bool) {
            if (fading) {
                fading->removeFromSuperview();
            }
            // Overlays come back only once the transition ends, whether or not it ran to
            // completion, and only if the view still exists.
            if (auto self = weak.lock()) {
                static_cast<KLVCardReaderAnimationBluepadView&>(*self).setCanShowOverlays(true);
            }
        });
}

} // namespace payment
