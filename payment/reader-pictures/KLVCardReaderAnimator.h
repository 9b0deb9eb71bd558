#pragma once

#include "payment/model/KLVJSTransactionProgressAnimation.h"
#include "platform/ui/AnimationOptions.h"
#include "platform/ui/ImageView.h"

#include <functional>
#include <memory>
#include <string>

namespace payment {

// Plays one of the back end's transaction-progress animations over a reader picture: a
// transparent view laid over the containing view holds the driver's image views, which passes
// of chained block animations move. Subclasses are the five drivers; the factory picks one.
// Every step after the first holds the driver weakly, so a driver its host lets go ends at
// once: no pending step touches it and no further pass begins.
class KLVCardReaderAnimator : public std::enable_shared_from_this<KLVCardReaderAnimator> {
public:
    using Ptr = std::shared_ptr<KLVCardReaderAnimator>;
    using Animation = std::shared_ptr<KLVJSTransactionProgressAnimation>;
    using View = platform::ui::View;
    using ImageView = platform::ui::ImageView;

    // The driver for the animation's type ("card_insertion", "processing", "pin_entry",
    // "double_tap", "card_collision", exactly); none, with a log line, for any other type or
    // no animation.
    static Ptr animatorWithContainingView(const View::Ptr& containingView,
                                          const Animation& animation);

    virtual ~KLVCardReaderAnimator() = default;
    KLVCardReaderAnimator(const KLVCardReaderAnimator&) = delete;
    KLVCardReaderAnimator& operator=(const KLVCardReaderAnimator&) = delete;

    const Animation& animation() const { return animation_; }
    const View::Ptr& containingView() const { return containingView_; }
    const View::Ptr& animatorView() const { return animatorView_; }
    bool isAnimating() const { return isAnimating_; }
    void setIsAnimating(bool animating) { isAnimating_ = animating; }
    bool shouldStopAnimation() const { return shouldStopAnimation_; }
    void setShouldStopAnimation(bool stop) { shouldStopAnimation_ = stop; }

    // The current Bluetooth reader is an Air (asked afresh each time).
    static bool isAir();
    // The reader picture of the current Bluetooth reader.
    static platform::ui::Image::Ptr readerImage();

    // Marks the driver animating and clears a stop request when it was idle; the drivers then
    // begin a pass in every case.
    virtual void start();
    // Asks the driver to end at the end of the running pass; nothing is cut short.
    void stop();

    // Fractions of the view's bounds size as a point in it.
    static platform::ui::Point relativePoint(platform::ui::Point fractions, const View& view);

protected:
    KLVCardReaderAnimator(View::Ptr containingView, Animation animation);

    // Builds the driver's image views; runs before the animator view joins the containing view.
    virtual void setupViews() {}

    // Makes a driver: the object first, then its views, then the animator view on the picture.
    template <typename T>
    static std::shared_ptr<T> make(View::Ptr containingView, Animation animation) {
        std::shared_ptr<T> driver(new T(std::move(containingView), std::move(animation)));
        driver->setupViews();
        driver->containingView_->addSubview(driver->animatorView_);
        return driver;
    }

    // A block that runs `body` with the driver while it exists and does nothing once it is gone.
    template <typename T, typename F> std::function<void(bool)> weakly(T* self, F body) {
        std::weak_ptr<T> weak = std::static_pointer_cast<T>(self->shared_from_this());
        return [weak, body](bool) {
            if (auto driver = weak.lock()) {
                body(*driver);
            }
        };
    }

    // A new, empty image view with a zero frame.
    static std::shared_ptr<ImageView> newImageView();
    // Gives the view the picture and its size, keeping the centre; no picture sizes it to nothing.
    static void fit(ImageView& view, const platform::ui::Image::Ptr& image);
    // A package picture by name; none when the bundle lacks it.
    static platform::ui::Image::Ptr picture(const std::string& name);
    // Centres `view` at fractions of the animator view.
    void place(View& view, platform::ui::Point fractions) const;
    // Rotated by `degrees` (negative turns anticlockwise on screen), then scaled uniformly.
    static platform::ui::AffineTransform turned(double degrees, double scale);
    // One phase of a pass, on the main queue's clock.
    static void phase(double duration, double delay, platform::ui::AnimationOptions options,
                      const std::function<void()>& changes, std::function<void(bool)> done = {});

private:
    Animation animation_;
    View::Ptr containingView_;
    View::Ptr animatorView_;
    bool isAnimating_ = false;
    bool shouldStopAnimation_ = false;
};

} // namespace payment
