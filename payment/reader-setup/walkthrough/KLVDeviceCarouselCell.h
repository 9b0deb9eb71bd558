#pragma once

#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <memory>

namespace payment {

// One reader of the device carousel: its front picture, or its back picture with the printed
// identifier; flipping turns the card about its vertical axis.
class KLVDeviceCarouselCell : public platform::ui::CollectionViewCell {
public:
    static constexpr double kHighlightScale = 1.04;

    KLVDeviceCarouselCell();

    platform::ui::Image::Ptr imageFrontSide;
    platform::ui::Image::Ptr imageBackSide;
    platform::ui::Label& labelDeviceID() { return *labelDeviceID_; }
    platform::ui::View& flippableContainerView() { return *flippableContainerView_; }
    platform::ui::ImageView& imageView() { return *imageView_; }
    bool isFlippedToBack() const { return back_; }

    void setFlippedToBack(bool back, bool animated);
    void setHighlighted(bool highlighted) override;
    void layoutSubviews() override;

private:
    void awakeFromNib();

    std::shared_ptr<platform::ui::View> flippableContainerView_;
    std::shared_ptr<platform::ui::ImageView> imageView_;
    std::shared_ptr<platform::ui::Label> labelDeviceID_;
    bool back_ = false;
};

} // namespace payment
