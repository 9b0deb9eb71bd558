/*
 * Cycles through ways of presenting a card, choosing each pass from the animation's option
 * strings. nextAnimation is the hub: it checks for a stop request, advances animIndex_ and starts
 * the tap, swipe or dip pass; each of these ends in reset, which calls nextAnimation again. The
 * card picture depends on the current index, so every pass refits the pictures after the index has
 * moved. Swipe and dip put the card behind the reader and must bring it back to the front before
 * reset, because the tap pass expects it on top.
 */
#include "payment/reader-pictures/KLVCardReaderAnimatorInsertion.h"

namespace payment {

namespace opt = platform::ui::AnimationOption;
using platform::ui::AffineTransform;

// A missing animation and an animation without an options list both give an empty list, so callers
// need to handle just that one case.
std::vector<std::string> KLVCardReaderAnimatorInsertion::options() const {
    return animation() ? animation()->optionsArray().value_or(std::vector<std::string>{})
                       : std::vector<std::string>{};
}

// An empty options list has no entry at the index: it reads like any entry other than "tap"
// and "swipe", so the dip plays.
KLVInsertionAnimationType KLVCardReaderAnimatorInsertion::currentAnimationType() const {
    auto list = options();
    // The index is checked against the list on every call, since setAnimIndex accepts any value
    // and the list is read afresh each time.
    if (animIndex_ >= list.size()) {
        return KLVInsertionAnimationTypeDip;
    }
    const auto& option = list[animIndex_];
    if (option == "swipe") {
        return KLVInsertionAnimationTypeSwipe;
    }
    if (option == "tap") {
        return KLVInsertionAnimationTypeTap;
    }
    return KLVInsertionAnimationTypeDip;
}

platform::ui::Image::Ptr KLVCardReaderAnimatorInsertion::cardImage() const {
    switch (currentAnimationType()) {
    case KLVInsertionAnimationTypeSwipe:
        return picture("payment-kelvoair-mag");
    case KLVInsertionAnimationTypeTap:
        return picture("payment-kelvoair-nfc");
    case KLVInsertionAnimationTypeDip:
        break;
    }
    return picture("payment-kelvoair-chip");
}

void KLVCardReaderAnimatorInsertion::updateImageViews() {
    fit(*readerView_, readerImage());
    fit(*cardView_, cardImage());
}

void KLVCardReaderAnimatorInsertion::setupViews() {
    cardView_ = newImageView();
    readerView_ = newImageView();
    // updateImageViews dereferences both views, so they have to be created before this call.
    updateImageViews();
    animatorView()->setClipsToBounds(false);
    animatorView()->addSubview(readerView_);
    animatorView()->addSubview(cardView_);
    place(*readerView_, {0.5, 0.5});
    // The light driver gets no animation, which makes its start light the row once instead of
    // running the endless pulse.
    ledAnimator_ = make<KLVCardReaderAnimatorLEDs>(readerView_, nullptr);
}

void KLVCardReaderAnimatorInsertion::start() {
    KLVCardReaderAnimator::start();
    nextAnimation();
}

void KLVCardReaderAnimatorInsertion::nextAnimation() {
    // The check comes before the index moves, so a stopped driver keeps the index of the way it
    // showed last.
    if (shouldStopAnimation()) {
        setIsAnimating(false);
        return;
    }
    auto count = options().size();
    // The index moves before the pass plays: with three options, a driver starting at 0 plays
    // entries 1, 2, 0 and so on. A single option gives (0 + 1) % 1 = 0 and repeats, and an empty
    // list is handled apart because a modulo by zero is undefined.
    animIndex_ = count == 0 ? 0 : (animIndex_ + 1) % count;
    switch (currentAnimationType()) {
    case KLVInsertionAnimationTypeTap:
        startTapAnimation();
        break;
    case KLVInsertionAnimationTypeSwipe:
        startSwipeAnimation();
        break;
    case KLVInsertionAnimationTypeDip:
        startDipAnimation();
        break;
    }
}

void KLVCardReaderAnimatorInsertion::reset() {
    // The passes arrive here with the card at alpha 0, so its jump to the middle isn't seen.
    place(*cardView_, {0.5, 0.5});
    cardView_->setTransform(AffineTransform::identity());
    nextAnimation();
}

void KLVCardReaderAnimatorInsertion::startTapAnimation() {
    updateImageViews();
    auto card = cardView_;
    card->setAlpha(0);
    place(*card, {0.6, 0.5});
    card->setTransform(turned(-25, 1.1));
    phase(
        0.7, 0, opt::allowAnimatedContent, [card] { card->setAlpha(1); },
        weakly(this, [](KLVCardReaderAnimatorInsertion& self) {
            auto pressed = self.cardView_;
            phase(
                0.4, 0, opt::allowAnimatedContent,
                [pressed] { pressed->setTransform(turned(-25, 0.9)); },
                self.weakly(&self, [](KLVCardReaderAnimatorInsertion& s) {
                    // The lights and the card's fade start together and end together: the last
                    // light is on after 0.65 s, waits 0.45 s and goes out in 0.2 s, which makes
                    // 1.3 s, the same as the 0.9 s delay plus 0.4 s fade below.
                    s.ledAnimator_->start();
                    auto fading = s.cardView_;
                    phase(
                        0.4, 0.9, opt::allowAnimatedContent, [fading] { fading->setAlpha(0); },
                        s.weakly(&s, [](KLVCardReaderAnimatorInsertion& d) { d.reset(); }));
                }));
        }));
}

void KLVCardReaderAnimatorInsertion::startSwipeAnimation() {
    updateImageViews();
    auto card = cardView_;
    card->setAlpha(0);
    place(*card, {0.35, 0.35});
    card->setTransform(AffineTransform::identity());
    // Behind the reader, the card seems to run through it as it moves from x 0.35 to 0.65.
    animatorView()->sendSubviewToBack(card.get());
    auto end = relativePoint({0.65, 0.35}, *animatorView());
    phase(0.4, 0, opt::allowAnimatedContent, [card] { card->setAlpha(1); });
    // The move starts at 0.25 s, while the 0.4 s fade-in is still running, and ends at 0.75 s. It
    // alone carries the completion, so the pass goes on once, from the later of the two phases.
    phase(
        0.5, 0.25,
        opt::allowAnimatedContent | opt::beginFromCurrentState | opt::allowUserInteraction,
        [card, end] { card->setCenter(end); },
        weakly(this, [](KLVCardReaderAnimatorInsertion& self) {
            auto fading = self.cardView_;
            phase(
                0.4, 0.25, opt::allowAnimatedContent, [fading] { fading->setAlpha(0); },
                self.weakly(&self, [](KLVCardReaderAnimatorInsertion& s) {
                    s.animatorView()->bringSubviewToFront(s.cardView_.get());
                    s.reset();
                }));
        }));
}

void KLVCardReaderAnimatorInsertion::startDipAnimation() {
    updateImageViews();
    auto card = cardView_;
    // The card starts above the animator view, y -1.0, and slides down to 0.3; it is visible on
    // the way because clipping is off.
    place(*card, {0.5, -1.0});
    card->setTransform(turned(-90, 1));
    card->setAlpha(1);
    animatorView()->sendSubviewToBack(card.get());
    auto end = relativePoint({0.5, 0.3}, *animatorView());
    phase(1.2, 0, opt::allowAnimatedContent | opt::allowUserInteraction,
          [card, end] { card->setCenter(end); });
    // Queued together with the slide, this fade waits 1.7 s: 1.2 s for the slide and 0.5 s at
    // rest. The pass continues from here, at 2.1 s, not from the slide.
    phase(
        0.4, 1.7, opt::allowAnimatedContent, [card] { card->setAlpha(0); },
        weakly(this, [](KLVCardReaderAnimatorInsertion& self) {
            self.animatorView()->bringSubviewToFront(self.cardView_.get());
            self.cardView_->setAlpha(0);
            self.reset();
        }));
}

} // namespace payment
