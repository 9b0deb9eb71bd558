/*
 * Steps through images with one-shot timers, each step showing an image and scheduling the next,
 * while a nonzero timer_ marks the animation as running.
 */
#include "payment/reader-setup/audio-walkthrough/KLVAnimatedImageView.h"

#include "platform/dispatch/MainQueue.h"

namespace payment {

KLVAnimatedImageView::~KLVAnimatedImageView() {
    stopAnimating();
}

void KLVAnimatedImageView::setAnimationImages(std::vector<platform::ui::Image::Ptr> images) {
    // Stopping first keeps a pending step from using the new list, where an empty one would mean a
    // modulo by zero.
    stopAnimating();
    images_ = std::move(images);
}

double KLVAnimatedImageView::secondsPerImage() const {
    if (duration_ > 0 && !images_.empty()) {
        // Eight images over 2 seconds give 0.25 seconds each.
        return duration_ / static_cast<double>(images_.size());
    }
    return kDefaultSecondsPerImage;
}

void KLVAnimatedImageView::startAnimating() {
    if (images_.empty() || isAnimating()) {
        return;
    }
    next_ = 0;
    showNextImage();
}

void KLVAnimatedImageView::stopAnimating() {
    if (timer_ != 0) {
        platform::mainQueue().cancel(timer_);
        timer_ = 0;
    }
}

void KLVAnimatedImageView::showNextImage() {
    setImage(images_[next_ % images_.size()]);
    next_ = (next_ + 1) % images_.size();
    // A weak pointer keeps the pending timer from prolonging the view's life.
    std::weak_ptr<View> weak = weak_from_this();
    timer_ = platform::mainQueue().after(platform::seconds(secondsPerImage()), [weak] {
        if (const auto self = std::static_pointer_cast<KLVAnimatedImageView>(weak.lock())) {
            self->timer_ = 0;
            self->showNextImage();
        }
    });
}

} // namespace payment
