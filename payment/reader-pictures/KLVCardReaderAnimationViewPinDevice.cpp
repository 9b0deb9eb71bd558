/*
 * Manages two overlay image views inside the reader picture: a lower one for the battery warning
 * and an upper one for a picture loaded from a URL. The warning needs both canShowOverlays and
 * shouldDisplayBatteryWarning, and a change of either flag re-evaluates it; losing canShowOverlays
 * also removes the upper overlay. Both views are made on demand and held weakly here, with the
 * reader picture as their parent, so nothing can be overlaid before setupContentView has built
 * that picture.
 */
#include "payment/reader-pictures/KLVCardReaderAnimationViewPinDevice.h"

#include "payment/NRVUIElements/ImageViewResourceLoading.h"
#include "payment/reader-pictures/KLVReaderPictureStatus.h"
#include "platform/ui/AnimationOptions.h"

#include <algorithm>

namespace payment {

using platform::ui::durationOfSeconds;
using platform::ui::ImageView;

void KLVCardReaderAnimationViewPinDevice::setCanShowOverlays(bool can) {
    if (can == canShowOverlays_) {
        return;
    }
    // Stored before the update because displayBatteryWarning reads the flag again.
    canShowOverlays_ = can;
    updateBatteryWarning();
    // The upper overlay is discarded, not just hidden: when overlays become allowed again the
    // warning returns by itself, but the URL picture needs a new request.
    if (!can) {
        removeOverlayImage();
    }
}

void KLVCardReaderAnimationViewPinDevice::setShouldDisplayBatteryWarning(bool should) {
    if (should == shouldDisplayBatteryWarning_) {
        return;
    }
    shouldDisplayBatteryWarning_ = should;
    updateBatteryWarning();
}

void KLVCardReaderAnimationViewPinDevice::updateBatteryWarning() {
    if (canShowOverlays_ && shouldDisplayBatteryWarning_) {
        displayBatteryWarning();
    } else {
        hideBatteryWarning();
    }
}

void KLVCardReaderAnimationViewPinDevice::displayBatteryWarning() {
    if (!canShowOverlays_ || !shouldDisplayBatteryWarning_) {
        return;
    }
    auto image = imageForBatteryWarning();
    // A subclass without a warning picture shows none, and one left from before is hidden.
    if (!image) {
        hideBatteryWarning();
        return;
    }
    addOverlayImageViewLowerIfNeeded();
    auto lower = overlayImageViewLower();
    if (!lower) {
        return;
    }
    lower->setImage(image);
    View::animate(durationOfSeconds(0.75), [lower] { lower->setAlpha(1); });
}

void KLVCardReaderAnimationViewPinDevice::hideBatteryWarning() {
    if (auto lower = overlayImageViewLower()) {
        // The lower view stays in place at zero alpha, so the next warning reuses it.
        lower->setAlpha(0);
    }
}

std::shared_ptr<ImageView> KLVCardReaderAnimationViewPinDevice::newOverlayImageView() const {
    auto overlay = platform::ui::make<ImageView>();
    overlay->setFrame(readerImageView()->bounds());
    overlay->setAlpha(0);
    return overlay;
}

void KLVCardReaderAnimationViewPinDevice::addOverlayImageViewLowerIfNeeded() {
    if (!readerImageView() || overlayImageViewLower()) {
        return;
    }
    auto lower = newOverlayImageView();
    overlayImageViewLower_ = lower;
    auto upper = overlayImageViewUpper();
    const auto& siblings = readerImageView()->subviews();
    auto at = std::find(siblings.begin(), siblings.end(), upper);
    if (upper && at != siblings.end()) {
        // Taking the upper view's index pushes that view one place up, which keeps the warning
        // beneath it. With the upper view alone at index 0, the lower one goes in at 0 and the
        // upper moves to 1.
        readerImageView()->insertSubview(lower, static_cast<size_t>(at - siblings.begin()));
    } else {
        readerImageView()->addSubview(lower);
    }
}

void KLVCardReaderAnimationViewPinDevice::addOverlayImageViewUpperIfNeeded() {
    if (!readerImageView() || overlayImageViewUpper()) {
        return;
    }
    auto upper = newOverlayImageView();
    overlayImageViewUpper_ = upper;
    readerImageView()->addSubview(upper);
}

void KLVCardReaderAnimationViewPinDevice::removeOverlayImage() {
    overlayURLStringDisplayedCurrently_.reset();
    auto upper = overlayImageViewUpper();
    if (!upper) {
        return;
    }
    // Cleared before the fade so that a new upper overlay can be made at once while the old one is
    // still fading; the animation blocks keep the old view alive until it is removed. It also
    // makes a pending load's answer for the old view fail the identity check in
    // showOverlayImageWithURLString.
    overlayImageViewUpper_.reset();
    View::animate(
        durationOfSeconds(0.25), [upper] { upper->setAlpha(0); },
        [upper](bool) { upper->removeFromSuperview(); });
}

void KLVCardReaderAnimationViewPinDevice::showOverlayImageWithURLString(
    const std::optional<std::string>& urlString) {
    if (!urlString || urlString->empty()) {
        removeOverlayImage();
        return;
    }
    // The stored address is set only after a successful load, so asking again for one still
    // loading starts over with a fresh view.
    if (overlayImageViewUpper() && overlayURLStringDisplayedCurrently_ == urlString) {
        return;
    }
    removeOverlayImage();
    addOverlayImageViewUpperIfNeeded();
    auto upper = overlayImageViewUpper();
    if (!upper) {
        return;
    }
    std::weak_ptr<View> weak = weak_from_this();
    std::weak_ptr<ImageView> weakOverlay = upper;
    updateWithImageFromURLString(
        upper, *urlString, true,
        [weak, weakOverlay, url = *urlString](bool set) {
            auto self = std::static_pointer_cast<KLVCardReaderAnimationViewPinDevice>(weak.lock());
            if (!self) {
                return;
            }
            // An answer for an overlay that a later request already replaced is dropped.
            auto overlay = weakOverlay.lock();
            if (!overlay || overlay != self->overlayImageViewUpper()) {
                return;
            }
            // A failed load takes the invisible view away again and leaves no address stored, so
            // the same URL can be retried.
            if (!set) {
                self->removeOverlayImage();
                return;
            }
            self->overlayURLStringDisplayedCurrently_ = url;
            View::animate(durationOfSeconds(0.75), [overlay] { overlay->setAlpha(1); });
        },
        KLVReaderPictureStatus::current().imageCache);
}

// The overlays cover the reader picture, whatever size the picture now has.
void KLVCardReaderAnimationViewPinDevice::layoutSubviews() {
    // The base goes first because it resizes the reader picture, whose bounds the overlays then
    // copy.
    KLVCardReaderAnimationView::layoutSubviews();
    for (const auto& overlay : {overlayImageViewLower(), overlayImageViewUpper()}) {
        if (overlay && readerImageView()) {
            overlay->setFrame(readerImageView()->bounds());
        }
    }
}

void KLVCardReaderAnimationViewPinDevice::updateReaderImage() {
    auto reader = readerImageView();
    if (!reader) {
        return;
    }
    platform::ui::transitionWithOptions(*reader, durationOfSeconds(0.5),
                                        platform::ui::AnimationOption::transitionCrossDissolve,
                                        [this, reader] {
                                            // Choosing the picture can itself call
                                            // setCanShowOverlays in a subclass, so overlays may
                                            // appear or go during this step. The layout request
                                            // follows because the new picture can differ in size.
                                            reader->setImage(readerImage());
                                            setNeedsLayout();
                                        });
}

} // namespace payment
