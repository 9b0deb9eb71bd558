#pragma once

#include "payment/reader-pictures/KLVCardReaderAnimator.h"
#include "payment/reader-pictures/KLVCardReaderAnimatorLEDs.h"

#include <cstdint>

namespace payment {

enum KLVInsertionAnimationType : int64_t {
    KLVInsertionAnimationTypeDip = 0,
    KLVInsertionAnimationTypeTap = 1,
    KLVInsertionAnimationTypeSwipe = 2,
};

// Shows how to present the card to the reader: a dip, a swipe or a tap, one pass per way,
// cycling through the ways the animation's options list. Its own reader picture lies under the
// card; for the tap an embedded light driver answers on the reader's lights.
class KLVCardReaderAnimatorInsertion : public KLVCardReaderAnimator {
public:
    const std::shared_ptr<ImageView>& cardView() const { return cardView_; }
    const std::shared_ptr<ImageView>& readerView() const { return readerView_; }
    const std::shared_ptr<KLVCardReaderAnimatorLEDs>& ledAnimator() const { return ledAnimator_; }
    uint64_t animIndex() const { return animIndex_; }
    void setAnimIndex(uint64_t index) { animIndex_ = index; }

    void start() override;
    // Moves on to the next option and plays its pass, unless a stop request ends the driver.
    void nextAnimation();
    KLVInsertionAnimationType currentAnimationType() const;
    platform::ui::Image::Ptr cardImage() const;
    void updateImageViews();
    void startTapAnimation();
    void startSwipeAnimation();
    void startDipAnimation();

protected:
    using KLVCardReaderAnimator::KLVCardReaderAnimator;
    void setupViews() override;

private:
    friend class KLVCardReaderAnimator;
    std::vector<std::string> options() const;
    // The end of every pass: the card back in the middle, unturned; then the next pass.
    void reset();

    std::shared_ptr<ImageView> cardView_;
    std::shared_ptr<ImageView> readerView_;
    std::shared_ptr<KLVCardReaderAnimatorLEDs> ledAnimator_;
    uint64_t animIndex_ = 0;
};

} // namespace payment
