/*
 * Draws a coloured tab whose outline comes from a mask view and whose text sits in a centred
 * label. The corner radius and the rounded view are passed on to the mask, with the flap itself as
 * the coordinate view, and layout keeps mask and label in step with the bounds.
 */
#include "payment/screens/KLVNotificationFlapView.h"

#include "payment/NRVUIElements/KLVColorStyle.h"
#include "payment/NRVUIElements/KelvoFont.h"

namespace payment {

using platform::ui::Color;

KLVNotificationFlapView::KLVNotificationFlapView()
    : label_(platform::ui::make<platform::ui::Label>()),
      maskView_(std::make_shared<KLVNotificationFlapMaskView>()) {
    setBackgroundColor(colorForStyle(23).value_or(Color::clear()));
    layer().setMask(maskView_);
    label_->setTextAlignment(platform::ui::TextAlignment::Center);
    label_->setFont(KelvoFont::kelvoBoldFontOfSize(14));
    label_->setTextColor(colorForStyle(20).value_or(Color::whiteColor()));
    addSubview(label_);
}

void KLVNotificationFlapView::setRoundedView(std::weak_ptr<platform::ui::View> view) {
    roundedView_ = view;
    maskView_->setRoundedView(std::move(view), this);
}

void KLVNotificationFlapView::setCornerRadius(double radius) {
    cornerRadius_ = radius;
    maskView_->setCornerRadius(radius);
    setNeedsLayout();
}

void KLVNotificationFlapView::layoutSubviews() {
    platform::ui::Rect b = bounds();
    // The mask isn't a subview, so its frame has to be set by hand along with the label's.
    maskView_->setFrame(b);
    double r = cornerRadius_;
    // Sides and top are inset by the radius, the bottom isn't: bounds of 200 by 40 at the origin
    // with radius 10 give a label of 180 by 30 at 10, 10.
    label_->setFrame({b.origin.x + r, b.origin.y + r, std::max(0.0, b.width() - 2 * r),
                      std::max(0.0, b.height() - r)});
}

} // namespace payment
