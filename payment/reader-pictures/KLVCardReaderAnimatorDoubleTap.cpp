/*
 * Plays a phone picture over a reader picture as a chain of phases, where the completion of one
 * step starts the next. startTapAnimation shows and hides the phone alone, 2 s each way with the 1
 * s wait counted in; fadeBoth(1), press and fadeBoth(0) then take 1 s each, so a pass lasts 7 s.
 * fadeBoth receives its follow-up as a member pointer, which lets it serve both before and after
 * the press. finishPass restores the starting state and loops or stops.
 */
#include "payment/reader-pictures/KLVCardReaderAnimatorDoubleTap.h"

namespace payment {

namespace opt = platform::ui::AnimationOption;
using platform::ui::AffineTransform;

platform::ui::Image::Ptr KLVCardReaderAnimatorDoubleTap::phoneImage() {
    return picture("payment-kelvoair-double_tap");
}

void KLVCardReaderAnimatorDoubleTap::updateImageViews() {
    fit(*readerView_, readerImage());
    fit(*phoneView_, phoneImage());
}

void KLVCardReaderAnimatorDoubleTap::setupViews() {
    phoneView_ = newImageView();
    readerView_ = newImageView();
    updateImageViews();
    animatorView()->setClipsToBounds(false);
    // The reader is added first so that the phone, added after it, is drawn on top.
    animatorView()->addSubview(readerView_);
    animatorView()->addSubview(phoneView_);
    place(*readerView_, {0.5, 0.5});
}

void KLVCardReaderAnimatorDoubleTap::start() {
    KLVCardReaderAnimator::start();
    startTapAnimation();
}

void KLVCardReaderAnimatorDoubleTap::startTapAnimation() {
    auto phone = phoneView_;
    phone->setAlpha(0);
    readerView_->setAlpha(0);
    updateImageViews();
    place(*phone, {0.5, 0.5});
    phone->setTransform(AffineTransform::identity());
    phase(
        1.0, 1.0, opt::allowAnimatedContent, [phone] { phone->setAlpha(1); },
        weakly(this, [](KLVCardReaderAnimatorDoubleTap& self) {
            auto hiding = self.phoneView_;
            phase(
                1.0, 1.0, opt::allowAnimatedContent, [hiding] { hiding->setAlpha(0); },
                self.weakly(&self, [](KLVCardReaderAnimatorDoubleTap& s) {
                    // The phone is at alpha 0 here, so it can be tilted and enlarged unseen before
                    // it fades in again with the reader.
                    s.phoneView_->setTransform(turned(-25, 1.2));
                    s.fadeBoth(1, &KLVCardReaderAnimatorDoubleTap::press);
                }));
        }));
}

// Phone and reader together to `alpha` in 1 s, then `next`.
void KLVCardReaderAnimatorDoubleTap::fadeBoth(double alpha,
                                              void (KLVCardReaderAnimatorDoubleTap::*next)()) {
    auto phone = phoneView_;
    auto reader = readerView_;
    phase(
        1.0, 0, opt::allowAnimatedContent,
        [phone, reader, alpha] {
            reader->setAlpha(alpha);
            phone->setAlpha(alpha);
        },
        weakly(this, [next](KLVCardReaderAnimatorDoubleTap& self) { (self.*next)(); }));
}

void KLVCardReaderAnimatorDoubleTap::press() {
    auto phone = phoneView_;
    // The tilt stays at -25 and the scale goes from 1.2 to 0.9, so the phone seems to move down
    // onto the reader.
    phase(
        1.0, 0, opt::allowAnimatedContent, [phone] { phone->setTransform(turned(-25, 0.9)); },
        weakly(this, [](KLVCardReaderAnimatorDoubleTap& self) {
            self.fadeBoth(0, &KLVCardReaderAnimatorDoubleTap::finishPass);
        }));
}

// Like the other drivers, a stop request ends the driver at the end of a pass.
void KLVCardReaderAnimatorDoubleTap::finishPass() {
    // fadeBoth(0) has just hidden the phone, so straightening it here doesn't show.
    place(*phoneView_, {0.5, 0.5});
    phoneView_->setTransform(AffineTransform::identity());
    readerView_->setAlpha(0);
    if (shouldStopAnimation()) {
        setIsAnimating(false);
        return;
    }
    startTapAnimation();
}

} // namespace payment
