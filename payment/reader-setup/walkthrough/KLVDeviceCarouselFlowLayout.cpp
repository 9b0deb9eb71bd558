/*
 * Decides where a released scroll comes to rest, always on a multiple of the page width, which is
 * one item plus its spacing.
 */
#include "payment/reader-setup/walkthrough/KLVDeviceCarouselFlowLayout.h"

#include "platform/ui/CollectionView.h"

#include <cmath>

namespace payment {

double KLVDeviceCarouselFlowLayout::pageWidth() const {
    return itemSize().width + minimumLineSpacing();
}

double KLVDeviceCarouselFlowLayout::targetX(double offsetX, double pageWidth, double velocity) {
    if (pageWidth == 0) {
        return 0;
    }
    const double p = offsetX / pageWidth;
    const double current = velocity > 0 ? std::floor(p) : std::ceil(p);
    const double next = velocity > 0 ? std::ceil(p) : std::floor(p);
    // With pages of 100, an offset of 130 and a velocity of 0.5, p is 1.3 and 1 + 1 - 1.3 = 0.7,
    // so the flick goes to 200 where a slow release returns to 100. From 170 the test fails, but
    // rounding gives 200 as well.
    if (std::fabs(1 + current - p) > 0.5 && std::fabs(velocity) > kFlickVelocity) {
        return next * pageWidth;
    }
    return std::round(p) * pageWidth;
}

platform::ui::Point
KLVDeviceCarouselFlowLayout::targetContentOffset(platform::ui::Point proposed,
                                                 platform::ui::Point velocity) const {
    const double page = pageWidth();
    if (page == 0) {
        return {0, 0};
    }
    const auto* view = collectionView();
    // Paging starts from where the view stands now; the proposed x counts only without a view.
    const double offset = view ? view->contentOffset().x : proposed.x;
    return {targetX(offset, page, velocity.x / 1000.0), proposed.y};
}

} // namespace payment
