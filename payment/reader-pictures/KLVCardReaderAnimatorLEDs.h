#pragma once

#include "payment/reader-pictures/KLVCardReaderAnimator.h"

#include <array>

namespace payment {

// The reader's four status lights over its picture. With an animation ("processing") a wave of
// pulses runs along them pass after pass until a stop request; without one (embedded in the
// card-insertion driver) each start lights them one after another and puts them out together.
class KLVCardReaderAnimatorLEDs : public KLVCardReaderAnimator {
public:
    const std::shared_ptr<ImageView>& led1() const { return leds_[0]; }
    const std::shared_ptr<ImageView>& led2() const { return leds_[1]; }
    const std::shared_ptr<ImageView>& led3() const { return leds_[2]; }
    const std::shared_ptr<ImageView>& led4() const { return leds_[3]; }

    void start() override;
    // The end of a processing pass: the lights go out on a stop request, else the next pass.
    void nextAnimation();

    void updateImageViews();
    platform::ui::Image::Ptr ledImage() const;
    void startNFCInsertion();
    void startProcessing();
    void showAllLeds();
    void hideAllLeds();

protected:
    using KLVCardReaderAnimator::KLVCardReaderAnimator;
    void setupViews() override;

private:
    friend class KLVCardReaderAnimator;
    void setScale(double scale);
    void pulseAll(double rest, double pulse);
    void settle(size_t index, double rest, bool last);
    void queueNextAnimation();
    static double restScale();
    static double pulseScale();

    std::array<std::shared_ptr<ImageView>, 4> leds_;
};

} // namespace payment
