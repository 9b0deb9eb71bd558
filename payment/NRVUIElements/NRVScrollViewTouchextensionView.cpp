/*
 * Answers hit tests inside itself with the held scroll view, unless that is gone or this view is
 * hidden, disabled or almost transparent; then the inherited search decides.
 */
#include "payment/NRVUIElements/NRVScrollViewTouchextensionView.h"

namespace payment {

platform::ui::View* NRVScrollViewTouchextensionView::hitTest(platform::ui::Point p) {
    auto sv = scrollView_.lock();
    bool takes = !isHidden() && isUserInteractionEnabled() && alpha() >= 0.01;
    if (sv && takes && pointInside(p)) {
        return sv.get();
    }
    return View::hitTest(p);
}

} // namespace payment
