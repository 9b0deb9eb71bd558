/*
 * Forwards the scroll events it overrides to the delegate set with setTarget, one for one and in
 * the same call. Each method locks the weak pointer while it forwards, so the target cannot be
 * destroyed halfway through handling an event, and does nothing once the target has gone.
 */
#include "payment/NRVUIElements/NRVScrollDelegateRelay.h"

namespace payment {

using platform::ui::Point;
using platform::ui::ScrollView;

void NRVScrollDelegateRelay::scrollViewDidScroll(ScrollView& s) {
    if (auto t = target_.lock()) {
        t->scrollViewDidScroll(s);
    }
}

void NRVScrollDelegateRelay::scrollViewWillBeginDragging(ScrollView& s) {
    if (auto t = target_.lock()) {
        t->scrollViewWillBeginDragging(s);
    }
}

void NRVScrollDelegateRelay::scrollViewWillEndDragging(ScrollView& s, Point velocity,
                                                       Point& target) {
    if (auto t = target_.lock()) {
        // The point goes on by reference, so a change made by the delegate reaches the caller;
        // without a delegate it stays as given.
        t->scrollViewWillEndDragging(s, velocity, target);
    }
}

void NRVScrollDelegateRelay::scrollViewDidEndDragging(ScrollView& s, bool decelerate) {
    if (auto t = target_.lock()) {
        t->scrollViewDidEndDragging(s, decelerate);
    }
}

void NRVScrollDelegateRelay::scrollViewWillBeginDecelerating(ScrollView& s) {
    if (auto t = target_.lock()) {
        t->scrollViewWillBeginDecelerating(s);
    }
}

void NRVScrollDelegateRelay::scrollViewDidEndDecelerating(ScrollView& s) {
    if (auto t = target_.lock()) {
        t->scrollViewDidEndDecelerating(s);
    }
}

void NRVScrollDelegateRelay::scrollViewDidEndScrollingAnimation(ScrollView& s) {
    if (auto t = target_.lock()) {
        t->scrollViewDidEndScrollingAnimation(s);
    }
}

} // namespace payment
