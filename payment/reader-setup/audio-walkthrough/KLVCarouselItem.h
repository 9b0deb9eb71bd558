#pragma once

#include "payment/NRVUIElements/NRVCarouselItem.h"

#include <vector>

namespace payment {

// A carousel page whose picture can also run as a sequence of images.
class KLVCarouselItem : public NRVCarouselItem {
public:
    const std::vector<platform::ui::Image::Ptr>& animationImages() const {
        return animationImages_;
    }
    void setAnimationImages(std::vector<platform::ui::Image::Ptr> images) {
        animationImages_ = std::move(images);
    }
    // Seconds for one pass through the images; 0 leaves the image view's own pace.
    double animationDuration() const { return animationDuration_; }
    void setAnimationDuration(double seconds) { animationDuration_ = seconds; }

private:
    std::vector<platform::ui::Image::Ptr> animationImages_;
    double animationDuration_ = 0;
};

} // namespace payment
