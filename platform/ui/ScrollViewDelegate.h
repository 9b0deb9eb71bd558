#pragma once

#include "platform/ui/Geometry.h"

namespace platform::ui {

class ScrollView;

// What a scroll view tells about its movement. Velocities are in points per second of content
// movement (positive: the offset grows).
class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView&) {}
    virtual void scrollViewWillBeginDragging(ScrollView&) {}
    // `targetContentOffset` is where the content is about to come to rest; the delegate may
    // move it.
    virtual void scrollViewWillEndDragging(ScrollView&, Point /*velocity*/,
                                           Point& /*targetContentOffset*/) {}
    virtual void scrollViewDidEndDragging(ScrollView&, bool /*willDecelerate*/) {}
    virtual void scrollViewWillBeginDecelerating(ScrollView&) {}
    virtual void scrollViewDidEndDecelerating(ScrollView&) {}
    virtual void scrollViewDidEndScrollingAnimation(ScrollView&) {}
};

} // namespace platform::ui
