/*
 * Works out view frames directly from bounds, once per call, and keeps no state or lasting
 * constraint, so a caller must repeat the call after a size change. fillContainer is pinView with
 * both edges, and the ancestor search builds on the hierarchy list.
 */
#include "payment/NRVUIElements/NRVLayout.h"

#include <algorithm>

namespace payment {

using platform::ui::EdgeInsets;
using platform::ui::Rect;
using platform::ui::View;

// For example, (10, 10, 100, 50) with left 5, right 15, top 2 and bottom 8 gives (15, 12, 80, 40).
Rect NRVCGRectInsetWithEdgeInset(const Rect& rect, const EdgeInsets& insets) {
    return {rect.x() + insets.left, rect.y() + insets.top,
            rect.width() - insets.left - insets.right, rect.height() - insets.top - insets.bottom};
}

std::vector<View*> NRVLayoutHierarchyForView(View* view, std::vector<View*> list) {
    for (; view; view = view->superview()) {
        list.push_back(view);
    }
    return list;
}

View* NRVLayoutCommonAncestorForViews(View* a, View* b) {
    if (!a || !b) {
        return nullptr;
    }
    if (a == b) {
        return a;
    }
    auto chainB = NRVLayoutHierarchyForView(b, {});
    // The chain runs from the view upwards, so the first match is the nearest.
    for (View* candidate : NRVLayoutHierarchyForView(a, {})) {
        if (std::find(chainB.begin(), chainB.end(), candidate) != chainB.end()) {
            return candidate;
        }
    }
    return nullptr;
}

void pinView(View& view, bool toTop, bool toBottom, const EdgeInsets& insets) {
    View* container = view.superview();
    if (!container) {
        return;
    }
    // Child frames are in the superview's bounds coordinates, whose origin need not be zero.
    const Rect& area = container->bounds();
    Rect frame = view.frame();
    frame.origin.x = area.x() + insets.left;
    frame.size.width = area.width() - insets.left - insets.right;
    if (toTop && toBottom) {
        frame.origin.y = area.y() + insets.top;
        frame.size.height = area.height() - insets.top - insets.bottom;
    } else if (toTop) {
        frame.origin.y = area.y() + insets.top;
    } else if (toBottom) {
        // With an area from 0 to 100, a bottom inset of 10 and a height of 30, y becomes 60.
        frame.origin.y = area.maxY() - insets.bottom - frame.height();
    }
    view.setFrame(frame);
}

void fillContainer(View& view, const EdgeInsets& insets) {
    pinView(view, true, true, insets);
}

void centerView(View& view, const View& container) {
    const Rect& area = container.bounds();
    platform::ui::Point middle{area.x() + area.width() / 2, area.y() + area.height() / 2};
    // A centre is expressed in the superview's coordinates, so any other container's middle must
    // be converted first.
    view.setCenter(view.superview() == &container ? middle
                                                  : container.convert(middle, view.superview()));
}

void sizeToFitMaintainingCenter(View& view) {
    platform::ui::Point center = view.center();
    view.sizeToFit();
    view.setCenter(center);
}

double topLayoutInset_NRV(const platform::ui::ViewController& vc) {
    return vc.topLayoutGuideLength();
}

double bottomLayoutInset_NRV(const platform::ui::ViewController&) {
    return 0;
}

} // namespace payment
