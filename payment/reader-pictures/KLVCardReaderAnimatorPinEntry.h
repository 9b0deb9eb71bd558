#pragma once

#include "payment/reader-pictures/KLVCardReaderAnimator.h"

#include <array>

namespace payment {

// A PIN typed on the reader's keypad: a key light jumps from key to key, a star appears in a
// row for each of the first four presses, a fifth key is pressed, the stars clear; pass after
// pass until a stop request.
class KLVCardReaderAnimatorPinEntry : public KLVCardReaderAnimator {
public:
    const std::shared_ptr<ImageView>& star1() const { return stars_[0]; }
    const std::shared_ptr<ImageView>& star2() const { return stars_[1]; }
    const std::shared_ptr<ImageView>& star3() const { return stars_[2]; }
    const std::shared_ptr<ImageView>& star4() const { return stars_[3]; }
    const std::shared_ptr<ImageView>& highlight() const { return highlight_; }

    void start() override;
    // The end of a pass: stars and key light go out on a stop request, else the next pass.
    void nextAnimation();
    void updateImageViews();
    static platform::ui::Image::Ptr starImage();
    static platform::ui::Image::Ptr highlightImage();
    void showAllStars();
    void hideAllStars();
    void startPinEntry();

protected:
    using KLVCardReaderAnimator::KLVCardReaderAnimator;
    void setupViews() override;

private:
    friend class KLVCardReaderAnimator;
    // Press `index` (0..4): the key light moves to its key, lights with its star, dims.
    void press(size_t index);

    std::array<std::shared_ptr<ImageView>, 4> stars_;
    std::shared_ptr<ImageView> highlight_;
};

} // namespace payment
