#pragma once

#include "platform/ui/ScrollViewDelegate.h"

#include <memory>

namespace payment {

// Passes a scroll view's events on to a delegate held weakly, so that a delegate that has gone
// is simply not told.
class NRVScrollDelegateRelay : public platform::ui::ScrollViewDelegate {
public:
    void setTarget(std::weak_ptr<platform::ui::ScrollViewDelegate> t) { target_ = std::move(t); }

    void scrollViewDidScroll(platform::ui::ScrollView& s) override;
    void scrollViewWillBeginDragging(platform::ui::ScrollView& s) override;
    void scrollViewWillEndDragging(platform::ui::ScrollView& s, platform::ui::Point velocity,
                                   platform::ui::Point& target) override;
    void scrollViewDidEndDragging(platform::ui::ScrollView& s, bool decelerate) override;
    void scrollViewWillBeginDecelerating(platform::ui::ScrollView& s) override;
    void scrollViewDidEndDecelerating(platform::ui::ScrollView& s) override;
    void scrollViewDidEndScrollingAnimation(platform::ui::ScrollView& s) override;

private:
    std::weak_ptr<platform::ui::ScrollViewDelegate> target_;
};

} // namespace payment
