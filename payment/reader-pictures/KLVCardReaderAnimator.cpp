/*
 * Creates the driver that matches an animation's type and gives the drivers their shared tools:
 * start and stop flags, placement by fractions, picture sizing, rotation and timed phases. The
 * factory hands the containing view and animation to make, which builds the image views and then
 * adds the animator view on top. Stopping is cooperative: stop only raises a flag, which a driver
 * has to read between passes.
 */
#include "payment/reader-pictures/KLVCardReaderAnimator.h"

#include "payment/NRVUIElements/KLVSharedResources.h"
#include "payment/reader-pictures/KLVCardReaderAnimatorCollision.h"
#include "payment/reader-pictures/KLVCardReaderAnimatorDoubleTap.h"
#include "payment/reader-pictures/KLVCardReaderAnimatorInsertion.h"
#include "payment/reader-pictures/KLVCardReaderAnimatorLEDs.h"
#include "payment/reader-pictures/KLVCardReaderAnimatorPinEntry.h"
#include "payment/reader-pictures/KLVReaderPictureStatus.h"
#include "platform/foundation/Log.h"

#include <cmath>
#include <numbers>

namespace payment {

using platform::ui::AffineTransform;
using platform::ui::Point;

KLVCardReaderAnimator::Ptr
KLVCardReaderAnimator::animatorWithContainingView(const View::Ptr& containingView,
                                                  const Animation& animation) {
    auto type = animation ? animation->type() : std::nullopt;
    // The constructor reads the containing view's bounds, so a null view must be turned away here,
    // before make is reached; it gives the same null result as an unknown type.
    if (containingView && type) {
        if (*type == "card_insertion") {
            return make<KLVCardReaderAnimatorInsertion>(containingView, animation);
        }
        if (*type == "processing") {
            return make<KLVCardReaderAnimatorLEDs>(containingView, animation);
        }
        if (*type == "pin_entry") {
            return make<KLVCardReaderAnimatorPinEntry>(containingView, animation);
        }
        if (*type == "double_tap") {
            return make<KLVCardReaderAnimatorDoubleTap>(containingView, animation);
        }
        if (*type == "card_collision") {
            return make<KLVCardReaderAnimatorCollision>(containingView, animation);
        }
    }
    platform::log("KLVCardReaderAnimator: no animation for type " +
                  (type ? "\"" + *type + "\"" : std::string("(none)")));
    return nullptr;
}

// The animator view's size comes from the containingView_ member, not from the parameter, which
// has been moved from by then. This relies on containingView_ being declared before animatorView_,
// since members are initialised in declaration order.
KLVCardReaderAnimator::KLVCardReaderAnimator(View::Ptr containingView, Animation animation)
    : animation_(std::move(animation)), containingView_(std::move(containingView)),
      animatorView_(platform::ui::make<View>(containingView_->bounds())) {}

bool KLVCardReaderAnimator::isAir() {
    const auto& type = KLVReaderPictureStatus::current().currentBluetoothReaderType;
    // With no callback installed this is false, so readerImage falls back to the lite picture.
    return type && type() == KLVBluetoothReaderTypeAir;
}

platform::ui::Image::Ptr KLVCardReaderAnimator::readerImage() {
    return picture(isAir() ? "payment-kelvoair" : "payment-kelvoairlite");
}

void KLVCardReaderAnimator::start() {
    // A start while already animating leaves a pending stop request standing. The animating flag
    // goes back to false only through setIsAnimating, so until that is called a later start does
    // not clear the request.
    if (!isAnimating_) {
        isAnimating_ = true;
        shouldStopAnimation_ = false;
    }
}

void KLVCardReaderAnimator::stop() {
    shouldStopAnimation_ = true;
}

Point KLVCardReaderAnimator::relativePoint(Point fractions, const View& view) {
    // Fractions (0.5, 0.25) in a view of 200 by 400 give the point (100, 100); the bounds origin
    // is not added.
    return {fractions.x * view.bounds().size.width, fractions.y * view.bounds().size.height};
}

std::shared_ptr<platform::ui::ImageView> KLVCardReaderAnimator::newImageView() {
    return platform::ui::make<ImageView>();
}

void KLVCardReaderAnimator::fit(ImageView& view, const platform::ui::Image::Ptr& image) {
    view.setImage(image);
    // Setting the bounds rather than the frame is what keeps the centre, so a placed view can
    // change its picture without moving.
    view.setBounds({{0, 0}, image ? image->size() : platform::ui::Size{}});
}

platform::ui::Image::Ptr KLVCardReaderAnimator::picture(const std::string& name) {
    return kelvoSharedImageNamed(name);
}

void KLVCardReaderAnimator::place(View& view, Point fractions) const {
    view.setCenter(relativePoint(fractions, *animatorView_));
}

AffineTransform KLVCardReaderAnimator::turned(double degrees, double scale) {
    // Degrees become radians here: turned(90, 0.5) rotates by pi / 2 and halves the size. Because
    // the scale is uniform, the order of the two steps does not affect the result.
    return AffineTransform::rotation(degrees * std::numbers::pi / 180)
        .concat(AffineTransform::scale(scale, scale));
}

void KLVCardReaderAnimator::phase(double duration, double delay,
                                  platform::ui::AnimationOptions options,
                                  const std::function<void()>& changes,
                                  std::function<void(bool)> done) {
    // Both times are in seconds, and done may be empty when no step follows.
    platform::ui::animateWithOptions(platform::ui::durationOfSeconds(duration),
                                     platform::ui::durationOfSeconds(delay), options, changes,
                                     std::move(done));
}

} // namespace payment
