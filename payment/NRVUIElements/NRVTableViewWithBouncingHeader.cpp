#include "payment/NRVUIElements/NRVTableViewWithBouncingHeader.h"

#include <cmath>

namespace payment {

using platform::ui::EdgeInsets;

void NRVTableViewWithBouncingHeader::setBouncingHeaderView(
    std::shared_ptr<platform::ui::View> header) {
    if (header == header_) {
        return;
    }
    if (header_) {
        header_->removeFromSuperview();
    }
    if (header) {
        addSubview(header);
    }
    header_ = std::move(header);
}

void NRVTableViewWithBouncingHeader::setDefaultHeightForHeaderView(double height) {
    if (height < 0) {
        return;
    }
    EdgeInsets inset = contentInset();
    inset.top -= headerHeight_;
    headerHeight_ = height;
    setContentInset(inset);
    setNeedsLayout();
}

EdgeInsets NRVTableViewWithBouncingHeader::unadjustedContentInset() const {
    std::lock_guard lock(insetMutex_);
    return unadjusted_;
}

void NRVTableViewWithBouncingHeader::setContentInset(const EdgeInsets& insets) {
    {
        std::lock_guard lock(insetMutex_);
        unadjusted_ = insets;
    }
    EdgeInsets actual = insets;
    actual.top += headerHeight_;
    TableView::setContentInset(actual);
}

// Pulled past the top, the header's top follows the pull while its bottom stays on the first
// row; otherwise it sits at full height above the first row and scrolls with the content.
void NRVTableViewWithBouncingHeader::layoutSubviews() {
    TableView::layoutSubviews();
    if (!header_) {
        return;
    }
    double t = contentInset().top;
    double u = unadjustedContentInset().top;
    double width = bounds().width();
    double s = contentOffset().y + t;
    if (s < 0) {
        double d = std::floor(s);
        header_->setFrame({0, d - t + u, width, headerHeight_ - d});
    } else {
        header_->setFrame({0, u - t, width, headerHeight_});
    }
}

} // namespace payment
