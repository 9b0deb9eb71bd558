/*
 * Arranges a tile from the top down: the picture takes its square first and the title gets what
 * height remains.
 */
#include "payment/NRVUIElements/NRVActionSheetViewControllerCell.h"

#include <algorithm>

namespace payment {

using namespace platform::ui;

namespace {

constexpr double pictureSide = 60;
constexpr double titleGap = 7;

} // namespace

NRVActionSheetViewControllerCell::NRVActionSheetViewControllerCell()
    : imageView_(make<ImageView>()), label_(make<Label>()) {
    imageView_->setContentMode(ContentMode::Center);
    imageView_->setClipsToBounds(true);
    imageView_->layer().setBorderColor(Color::lightGray());
    imageView_->layer().setBorderWidth(1);
    imageView_->layer().setCornerRadius(9);
    label_->setNumberOfLines(2);
    label_->setAdjustsFontSizeToFitWidth(true);
    label_->setMinimumScaleFactor(0.7);
    contentView().addSubview(imageView_);
    contentView().addSubview(label_);
    setNeedsLayout();
}

void NRVActionSheetViewControllerCell::layoutSubviews() {
    CollectionViewCell::layoutSubviews();
    double w = contentView().bounds().width();
    // A tile 80 wide gets a 60 picture at x = 10; one 50 wide gets a 50 picture at x = 0.
    double side = std::min(w, pictureSide);
    imageView_->setFrame({(w - side) / 2, 0, side, side});
    double fitted = label_->sizeThatFits({w, 0}).height;
    double room = contentView().bounds().height() - side - titleGap;
    // In a tile 100 high with a 60 picture, room is 33, so a title wanting 40 gets 33. Below 67
    // room turns negative and the height becomes 0.
    label_->setFrame({0, side + titleGap, w, std::max(0.0, std::min(fitted, room))});
}

} // namespace payment
