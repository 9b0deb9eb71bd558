#pragma once

#include "platform/ui/ScrollView.h"

#include <memory>

namespace payment {

// A full-width row that hands every touch inside it to the (possibly narrower) scroll view it
// holds, so that a swipe in the margins beside the scroll view moves it too.
class NRVScrollViewTouchextensionView : public platform::ui::View {
public:
    std::shared_ptr<platform::ui::ScrollView> scrollView() const { return scrollView_.lock(); }
    void setScrollView(std::weak_ptr<platform::ui::ScrollView> sv) { scrollView_ = std::move(sv); }

    platform::ui::View* hitTest(platform::ui::Point p) override;

private:
    std::weak_ptr<platform::ui::ScrollView> scrollView_;
};

} // namespace payment
