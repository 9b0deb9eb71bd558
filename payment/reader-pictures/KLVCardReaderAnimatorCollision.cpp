/*
 * Animates two copies of one card picture as a chain of timed phases, each started from the
 * completion of the one before. Once setupViews has made the views, start hands over to
 * startTapAnimation, whose phases take 0.7 s to fade in, 1.2 s to fly apart and 0.4 s to fade out,
 * 2.3 s in all. finishPass closes the chain and is where a stop request is looked at, so a request
 * made during a pass waits until that pass has played out.
 */
#include "payment/reader-pictures/KLVCardReaderAnimatorCollision.h"

namespace payment {

namespace opt = platform::ui::AnimationOption;

platform::ui::Image::Ptr KLVCardReaderAnimatorCollision::cardImage() {
    return picture("payment-kelvoair-card_red");
}

void KLVCardReaderAnimatorCollision::updateImageViews() {
    auto image = cardImage();
    fit(*cardView_, image);
    fit(*cardView2_, image);
}

void KLVCardReaderAnimatorCollision::setupViews() {
    cardView_ = newImageView();
    cardView2_ = newImageView();
    updateImageViews();
    // The flight ends outside the animator view, so clipping has to be off for the cards to stay
    // visible past its edge.
    animatorView()->setClipsToBounds(false);
    animatorView()->addSubview(cardView_);
    animatorView()->addSubview(cardView2_);
}

void KLVCardReaderAnimatorCollision::start() {
    KLVCardReaderAnimator::start();
    startTapAnimation();
}

void KLVCardReaderAnimatorCollision::startTapAnimation() {
    auto first = cardView_;
    auto second = cardView2_;
    // The cards are hidden at once, outside any phase, so that moving them to the starting places
    // isn't seen; on the first pass no finishPass has done this yet.
    first->setAlpha(0);
    second->setAlpha(0);
    updateImageViews();
    place(*first, {0.6, 0.5});
    first->setTransform(turned(-22, 0.9));
    place(*second, {0.64, 0.46});
    second->setTransform(turned(-25, 0.9));
    // The end points are fractions of the animator view: x of -0.6 and 1.6 lies beyond its left
    // and right edges, y of -0.5 above its top.
    auto firstEnd = relativePoint({-0.6, -0.5}, *animatorView());
    auto secondEnd = relativePoint({1.6, -0.5}, *animatorView());
    phase(
        0.7, 0, opt::allowAnimatedContent,
        [first, second] {
            first->setAlpha(1);
            second->setAlpha(1);
        },
        weakly(this, [firstEnd, secondEnd](KLVCardReaderAnimatorCollision& self) {
            auto a = self.cardView_;
            auto b = self.cardView2_;
            phase(
                1.2, 0, opt::allowAnimatedContent,
                [a, b, firstEnd, secondEnd] {
                    a->setTransform(turned(-25, 1.1));
                    a->setCenter(firstEnd);
                    b->setTransform(turned(-10, 1.1));
                    b->setCenter(secondEnd);
                },
                self.weakly(&self, [](KLVCardReaderAnimatorCollision& s) {
                    auto c = s.cardView_;
                    auto d = s.cardView2_;
                    phase(
                        0.4, 0, opt::allowAnimatedContent,
                        [c, d] {
                            c->setAlpha(0);
                            d->setAlpha(0);
                        },
                        s.weakly(&s, [](KLVCardReaderAnimatorCollision& e) { e.finishPass(); }));
                }));
        }));
}

// Like the other drivers, a stop request ends the driver at the end of a pass.
void KLVCardReaderAnimatorCollision::finishPass() {
    cardView_->setAlpha(0);
    cardView2_->setAlpha(0);
    if (shouldStopAnimation()) {
        setIsAnimating(false);
        return;
    }
    startTapAnimation();
}

} // namespace payment
