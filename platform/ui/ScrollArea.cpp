/*
 * Scrolls vertically by moving the bounds origin, with each move clamped in setContentOffsetY.
 */
#include "platform/ui/ScrollArea.h"

#include <algorithm>

namespace platform::ui {

ScrollArea::ScrollArea() {
    setClipsToBounds(true);
}

void ScrollArea::setContentHeight(double h) {
    contentHeight_ = h;
    // Reapplies the offset so that shrinking content pulls it back: in a 100-point-high view at
    // offset 150, a new height of 200 moves it to 100.
    setContentOffsetY(contentOffsetY());
}

void ScrollArea::setContentOffsetY(double y) {
    double maxY = std::max(0.0, contentHeight_ - bounds().height());
    Rect b = bounds();
    b.origin.y = std::clamp(y, 0.0, maxY);
    setBounds(b);
}

void ScrollArea::scrollRectToVisible(const Rect& r) {
    Rect b = bounds();
    if (r.minY() < b.minY()) {
        setContentOffsetY(r.minY());
    } else if (r.maxY() > b.maxY()) {
        setContentOffsetY(r.maxY() - b.height());
    }
}

bool ScrollArea::scrollBy(Point delta) {
    double before = contentOffsetY();
    setContentOffsetY(before + delta.y);
    return contentOffsetY() != before;
}

} // namespace platform::ui
