#pragma once

#include "platform/dispatch/Queue.h"
#include "platform/ui/ImageView.h"

#include <vector>

namespace payment {

// An image view that can also step through a sequence of images, over and over, on the main
// queue's clock.
class KLVAnimatedImageView : public platform::ui::ImageView {
public:
    // The pace when no duration is set: a thirtieth of a second per image.
    static constexpr double kDefaultSecondsPerImage = 1.0 / 30.0;

    KLVAnimatedImageView() = default;
    ~KLVAnimatedImageView() override;

    const std::vector<platform::ui::Image::Ptr>& animationImages() const { return images_; }
    void setAnimationImages(std::vector<platform::ui::Image::Ptr> images);
    double animationDuration() const { return duration_; }
    void setAnimationDuration(double seconds) { duration_ = seconds; }

    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return timer_ != 0; }

private:
    void showNextImage();
    double secondsPerImage() const;

    std::vector<platform::ui::Image::Ptr> images_;
    double duration_ = 0;
    size_t next_ = 0;
    platform::TimerId timer_ = 0;
};

} // namespace payment
