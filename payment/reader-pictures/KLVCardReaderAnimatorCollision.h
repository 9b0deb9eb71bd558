#pragma once

#include "payment/reader-pictures/KLVCardReaderAnimator.h"

namespace payment {

// Two cards held to the reader at once: they come up together over the picture, fly apart off
// its top and fade out; the pass repeats until a stop request or until the host lets go.
class KLVCardReaderAnimatorCollision : public KLVCardReaderAnimator {
public:
    const std::shared_ptr<ImageView>& cardView() const { return cardView_; }
    const std::shared_ptr<ImageView>& cardView2() const { return cardView2_; }

    void start() override;
    static platform::ui::Image::Ptr cardImage();
    void updateImageViews();
    void startTapAnimation();

protected:
    using KLVCardReaderAnimator::KLVCardReaderAnimator;
    void setupViews() override;

private:
    friend class KLVCardReaderAnimator;
    // The end of a pass: both cards hidden, then the next pass unless a stop request ends it.
    void finishPass();

    std::shared_ptr<ImageView> cardView_;
    std::shared_ptr<ImageView> cardView2_;
};

} // namespace payment
