/*
 * Animates a card sliding into the audio-jack reader and shows a spinner over the reader. The
 * inserted flag is the state everything turns on: layout derives the card's position from it, and
 * starting flips it and then animates a new layout pass. Code that changes the flag has to lay out
 * again before the card moves.
 */
#include "payment/reader-pictures/KLVCardReaderAnimationDatecsView.h"

#include "payment/NRVUIElements/KLVSharedResources.h"
#include "platform/ui/AnimationOptions.h"

#include <algorithm>

namespace payment {

namespace opt = platform::ui::AnimationOption;
using platform::ui::Point;

namespace {

// The card hangs from the point three quarters down it: that point goes where the layout puts
// the card, so the card's middle sits a quarter of its height above.
constexpr double cardAnchorY = 0.75;

} // namespace

void KLVCardReaderAnimationDatecsView::setupContentView() {
    KLVCardReaderAnimationView::setupContentView();
    auto spinner = platform::ui::make<platform::ui::ActivityIndicator>(
        platform::ui::ActivityIndicatorStyle::Gray);
    spinner->setStyle(platform::ui::ActivityIndicatorStyle::White);
    spinner->sizeToFit();
    // The member is a weak pointer, so the local one keeps the spinner alive until the content
    // view takes it.
    activityIndicator_ = spinner;
    const auto& siblings = contentView()->subviews();
    auto reader = std::find(siblings.begin(), siblings.end(), readerImageView());
    // The spinner goes directly above the reader image: with the reader at index 0 it is inserted
    // at 1, below whatever followed the reader.
    contentView()->insertSubview(spinner, static_cast<size_t>(reader - siblings.begin()) + 1);
}

platform::ui::Image::Ptr KLVCardReaderAnimationDatecsView::readerImage() {
    // The card image switches on the same screen class. The two have to change together, or a
    // front view would be paired with a back view.
    return kelvoSharedImageNamed(currentScreenClass() == KLVScreenClass::TallPhone
                                     ? "payment-datecs-reader-back"
                                     : "payment-datecs-reader-front");
}

platform::ui::Image::Ptr KLVCardReaderAnimationDatecsView::cardImage() {
    return kelvoSharedImageNamed(currentScreenClass() == KLVScreenClass::TallPhone
                                     ? "payment-datecs-card-back"
                                     : "payment-datecs-card-front");
}

Point KLVCardReaderAnimationDatecsView::contentCenterPoint() const {
    Point p = KLVCardReaderAnimationView::contentCenterPoint();
    switch (currentScreenClass()) {
    case KLVScreenClass::TallPhone:
        return {p.x, p.y + 80};
    case KLVScreenClass::ShortPhone:
        return {p.x, p.y + 65};
    case KLVScreenClass::Pad:
        break;
    }
    return {p.x, p.y + 75};
}

void KLVCardReaderAnimationDatecsView::layoutSubviews() {
    KLVCardReaderAnimationView::layoutSubviews();
    Point p = contentCenterPoint();
    // A card that is out hangs 125 above the content centre. If it is 200 high, its middle lies
    // another 0.25 * 200 = 50 up, so 175 above in all. An inserted card on a short phone hangs 25
    // lower than on the other screens.
    if (!cardInserted_) {
        p.y -= 125;
    } else if (currentScreenClass() == KLVScreenClass::ShortPhone) {
        p.y += 25;
    }
    double height = cardImageView()->bounds().height();
    cardImageView()->setCenter({p.x, p.y - (cardAnchorY - 0.5) * height});
    if (auto spinner = activityIndicator()) {
        spinner->setCenter(contentCenterPoint());
    }
}

void KLVCardReaderAnimationDatecsView::startAnimation() {
    if (isAnimating()) {
        return;
    }
    // Placing the card for the current flag first gives the slide a defined starting position.
    layoutSubviews();
    setIsAnimating(true);
    std::weak_ptr<View> weak = weak_from_this();
    auto relayout = [weak] {
        if (auto self = weak.lock()) {
            self->layoutSubviews();
        }
    };
    if (cardInserted_) {
        // The flag has to change before the animation is set up, because the layout pass inside it
        // reads the flag to find the target position. This branch slides the card out, and its
        // completion starts again to slide it in.
        cardInserted_ = false;
        platform::ui::animateWithOptions(
            platform::ui::durationOfSeconds(0.5), {}, opt::beginFromCurrentState, relayout,
            [weak](bool finished) {
                auto self = std::static_pointer_cast<KLVCardReaderAnimationDatecsView>(weak.lock());
                if (!self) {
                    return;
                }
                // An interrupted slide leaves the animating flag set. The start below then returns
                // at once, unless the flag has been cleared in the meantime, so the card does not
                // go back in by itself.
                if (finished) {
                    self->setIsAnimating(false);
                }
                self->startAnimation();
            });
        return;
    }
    // With the card out, which is also the state of a new view, one slide in is the whole
    // animation.
    cardInserted_ = true;
    platform::ui::animateWithOptions(
        platform::ui::durationOfSeconds(1.0), {}, opt::curveEaseOut | opt::beginFromCurrentState,
        relayout, [weak](bool finished) {
            auto self = std::static_pointer_cast<KLVCardReaderAnimationDatecsView>(weak.lock());
            if (self && finished) {
                self->setIsAnimating(false);
            }
        });
}

void KLVCardReaderAnimationDatecsView::showActivityIndicator() {
    // The spinner is missing before setup and after the content view has released it, and the call
    // then does nothing.
    if (auto spinner = activityIndicator()) {
        spinner->startAnimating();
    }
}

void KLVCardReaderAnimationDatecsView::hideActivityIndicator() {
    if (auto spinner = activityIndicator()) {
        spinner->stopAnimating();
    }
}

} // namespace payment
