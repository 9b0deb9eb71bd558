/*
 * Lays out a progress bar so that it is centred on the grandparent view, recomputing its frame at
 * each layout pass.
 */
#include "payment/screens/KLVAutocenteringProgressView.h"

#include "payment/screens/KLVViewController.h"

#include <cmath>

namespace payment {

void KLVAutocenteringProgressView::setProgressView(std::shared_ptr<platform::ui::View> view) {
    if (progressView_) {
        progressView_->removeFromSuperview();
    }
    progressView_ = std::move(view);
    if (progressView_) {
        addSubview(progressView_);
    }
    setNeedsLayout();
}

void KLVAutocenteringProgressView::layoutSubviews() {
    View::layoutSubviews();
    if (!progressView_) {
        return;
    }
    platform::ui::View* grand = superview() ? superview()->superview() : nullptr;
    double g = grand ? grand->bounds().width() : 0;
    double x = frame().origin.x, w = bounds().width();
    // The right margin minus the left one. In a width of 320, x 100 and w 200 give -80: the bar
    // starts at 0 and is 120 wide, covering 100 to 220 around the centre 160.
    double d = (g - (x + w)) - x;
    double barX = d > 0 ? d : 0;
    double width = frame().width() - std::abs(d);
    double maximum = KLVIsPad() ? padMaximumWidth : phoneMaximumWidth;
    if (width > maximum) {
        barX += (width - maximum) / 2;
        width = maximum;
    }
    progressView_->setFrame({barX, 5, width, 9});
}

} // namespace payment
