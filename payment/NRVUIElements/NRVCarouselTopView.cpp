/*
 * Stacks a wrapping title over a picture, with both frames derived in layoutSubviews from the
 * title's measured height.
 */
#include "payment/NRVUIElements/NRVCarouselTopView.h"

namespace payment {

using platform::ui::Rect;

NRVCarouselTopView::NRVCarouselTopView()
    : label_(platform::ui::make<platform::ui::Label>()),
      imageView_(platform::ui::make<platform::ui::ImageView>()) {
    setBackgroundColor(platform::ui::Color::whiteColor());
    label_->setNumberOfLines(0);
    label_->setTextAlignment(platform::ui::TextAlignment::Center);
    imageView_->setContentMode(platform::ui::ContentMode::ScaleAspectFit);
    addSubview(label_);
    addSubview(imageView_);
}

void NRVCarouselTopView::setLabelMarginInsets(const platform::ui::EdgeInsets& m) {
    labelMarginInsets_ = m;
    setNeedsLayout();
}

void NRVCarouselTopView::layoutSubviews() {
    const auto& m = labelMarginInsets_;
    Rect b = bounds();
    double w = b.width() - m.left - m.right;
    // Wrapping depends on the width, so the height is measured at the width the margins leave.
    double fitted = label_->sizeThatFits({w, b.height()}).height;
    label_->setFrame({b.x() + m.left, b.y() + m.top, w, fitted});
    // With margins of 5 and a title 40 high, the picture starts at 5 + 40 + 5 = 50 and takes the
    // rest.
    double top = b.y() + m.top + fitted + m.bottom;
    imageView_->setFrame({b.x(), top, b.width(), b.maxY() - top});
}

} // namespace payment
