#pragma once

#include "payment/reader-pictures/KLVCardReaderAnimator.h"

#include <cstdint>

namespace payment {

// A phone held to the reader: the phone alone, then the reader fades in with the phone tilted
// over it, the phone is pressed on, both fade out; the pass repeats until a stop request or
// until the host lets go.
class KLVCardReaderAnimatorDoubleTap : public KLVCardReaderAnimator {
public:
    const std::shared_ptr<ImageView>& phoneView() const { return phoneView_; }
    const std::shared_ptr<ImageView>& readerView() const { return readerView_; }
    // Kept for the record's sake: the pass does not read it.
    uint64_t animIndex() const { return animIndex_; }
    void setAnimIndex(uint64_t index) { animIndex_ = index; }

    void start() override;
    static platform::ui::Image::Ptr phoneImage();
    void updateImageViews();
    void startTapAnimation();

protected:
    using KLVCardReaderAnimator::KLVCardReaderAnimator;
    void setupViews() override;

private:
    friend class KLVCardReaderAnimator;
    void fadeBoth(double alpha, void (KLVCardReaderAnimatorDoubleTap::*next)());
    void press();
    void finishPass();

    std::shared_ptr<ImageView> phoneView_;
    std::shared_ptr<ImageView> readerView_;
    uint64_t animIndex_ = 0;
};

} // namespace payment
