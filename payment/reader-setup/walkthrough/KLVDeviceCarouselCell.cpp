/*
 * Lays out one card and turns it. Picture and label share a container that fills the content view,
 * so a flip turns both together, while the highlight scales the whole cell. The two side images
 * are read only when a flip is applied, so they must be set before setFlippedToBack; setting them
 * later does not change the picture shown.
 */
#include "payment/reader-setup/walkthrough/KLVDeviceCarouselCell.h"

#include "payment/NRVUIElements/KLVColorStyle.h"
#include "payment/NRVUIElements/KelvoFont.h"

#include <chrono>

namespace payment {

namespace {

using std::chrono::milliseconds;
using namespace platform::ui;

constexpr double kLabelHeight = 30;

} // namespace

KLVDeviceCarouselCell::KLVDeviceCarouselCell()
    : flippableContainerView_(make<View>()), imageView_(make<ImageView>()),
      labelDeviceID_(make<Label>()) {
    imageView_->setContentMode(ContentMode::ScaleAspectFit);
    flippableContainerView_->addSubview(imageView_);
    flippableContainerView_->addSubview(labelDeviceID_);
    contentView().addSubview(flippableContainerView_);
    awakeFromNib();
}

void KLVDeviceCarouselCell::awakeFromNib() {
    // Black stands in when the style gives no colour.
    labelDeviceID_->setTextColor(colorForStyle(18).value_or(Color::black()));
    labelDeviceID_->setFont(KelvoFont::kelvoButtonBoldFontOfSize(20.0));
    labelDeviceID_->setTextAlignment(TextAlignment::Center);
    // A new card starts on its front, where the identifier is not shown.
    labelDeviceID_->setHidden(true);
    setClipsToBounds(false);
}

// The identifier sits in the lower middle of the back picture, where the reader's label is.
void KLVDeviceCarouselCell::layoutSubviews() {
    CollectionViewCell::layoutSubviews();
    const Rect b = contentView().bounds();
    flippableContainerView_->setFrame(b);
    imageView_->setFrame(b);
    // In a card 200 high the label runs from 124 to 154.
    labelDeviceID_->setFrame({{0, b.height() * 0.62}, {b.width(), kLabelHeight}});
}

void KLVDeviceCarouselCell::setFlippedToBack(bool back, bool animated) {
    // Set before any animation, so isFlippedToBack gives the new side at once and not when the
    // turn ends.
    back_ = back;
    const auto change = [this, back] {
        imageView_->setImage(back ? imageBackSide : imageFrontSide);
        labelDeviceID_->setHidden(!back);
    };
    if (!animated) {
        change();
        return;
    }
    View::transition(*flippableContainerView_, milliseconds(500), Transition::FlipFromLeft, change);
}

void KLVDeviceCarouselCell::setHighlighted(bool highlighted) {
    CollectionViewCell::setHighlighted(highlighted);
    // The weak pointer keeps the animation from holding the cell alive or touching one that is
    // gone.
    std::weak_ptr<View> weak = weak_from_this();
    const double scale = highlighted ? kHighlightScale : 1.0;
    View::animateSpring(milliseconds(200), milliseconds(0), 0.5, 0.1, [weak, scale] {
        if (auto self = weak.lock()) {
            self->setTransform(AffineTransform::scale(scale, scale));
        }
    });
}

} // namespace payment
