/*
 * Stacks a card and a reader picture in a content view, centres both and turns the content as a
 * whole by screen class and orientation. setupView must run before setupContentView, which adds to
 * the view it makes. After that each layout pass reapplies the rotation, resizes the content and
 * recentres the pictures, so a new orientation only has to request layout.
 */
#include "payment/reader-pictures/KLVCardReaderAnimationView.h"

#include <numbers>

namespace payment {

using platform::ui::AffineTransform;
using platform::ui::Point;

void KLVCardReaderAnimationView::setInterfaceOrientation(long orientation) {
    if (orientation == interfaceOrientation_) {
        return;
    }
    interfaceOrientation_ = orientation;
    setNeedsLayout();
}

void KLVCardReaderAnimationView::setupView() {
    contentView_ = platform::ui::make<View>();
    contentView_->setBackgroundColor(platform::ui::Color::clear());
    addSubview(contentView_);
}

void KLVCardReaderAnimationView::setupContentView() {
    cardImageView_ = platform::ui::make<platform::ui::ImageView>(cardImage());
    readerImageView_ = platform::ui::make<platform::ui::ImageView>(readerImage());
    contentView_->addSubview(cardImageView_);
    contentView_->addSubview(readerImageView_);
    setupRotationIfNeeded();
}

void KLVCardReaderAnimationView::setupRotationIfNeeded() {
    if (!needsAligmentToTRRSJack() || !contentView_) {
        return;
    }
    constexpr double pi = std::numbers::pi;
    switch (currentScreenClass()) {
    case KLVScreenClass::TallPhone:
        contentView_->setTransform(AffineTransform::rotation(pi));
        return;
    case KLVScreenClass::ShortPhone:
        return;
    case KLVScreenClass::Pad:
        break;
    }
    switch (interfaceOrientation_) {
    case KLVInterfaceOrientationUnknown:
    case KLVInterfaceOrientationPortrait:
        contentView_->setTransform(AffineTransform::identity());
        break;
    case KLVInterfaceOrientationPortraitUpsideDown:
        contentView_->setTransform(AffineTransform::rotation(pi));
        break;
    case KLVInterfaceOrientationLandscapeRight:
        contentView_->setTransform(AffineTransform::rotation(3 * pi / 2));
        break;
    case KLVInterfaceOrientationLandscapeLeft:
        contentView_->setTransform(AffineTransform::rotation(pi / 2));
        break;
    // An orientation outside the list keeps the turn applied last.
    default:
        break;
    }
}

Point KLVCardReaderAnimationView::contentCenterPoint() const {
    const auto& b = contentView_->bounds();
    return {b.origin.x + b.size.width / 2, b.origin.y + b.size.height / 2};
}

void KLVCardReaderAnimationView::layoutSubviews() {
    setupRotationIfNeeded();
    View::layoutSubviews();
    const auto& b = bounds();
    // Bounds and centre are set instead of the frame because the content may be rotated, and a
    // frame would then describe the rotated outline. Bounds of 320 by 200 at origin zero put the
    // centre at (160, 100).
    contentView_->setBounds(b);
    contentView_->setCenter({b.origin.x + b.size.width / 2, b.origin.y + b.size.height / 2});
    Point centre = contentCenterPoint();
    for (const auto& picture : {cardImageView_, readerImageView_}) {
        // Subclasses that override setupContentView without calling the base leave both pictures
        // null.
        if (picture) {
            picture->sizeToFit();
            picture->setCenter(centre);
        }
    }
}

} // namespace payment
