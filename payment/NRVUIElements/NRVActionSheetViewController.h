#pragma once

#include "payment/NRVUIElements/NRVActionSheetViewControllerDelegate.h"
#include "platform/ui/ViewController.h"

#include <functional>
#include <memory>

namespace payment {

// A panel that slides up from the bottom edge over a dimmed screen; a tap on the dimmed area
// closes it. It is a child of the screen it covers, not a modal presentation.
class NRVActionSheetViewController : public platform::ui::ViewController {
public:
    // How long the panel takes to slide in or out.
    static constexpr double slideSeconds = 0.2;

    void setDelegate(std::weak_ptr<NRVActionSheetViewControllerDelegate> d) {
        delegate_ = std::move(d);
    }
    platform::ui::View* containerView() const { return containerView_.lock().get(); }
    platform::ui::View* dimmingView_NRV() const { return dimmingView_.lock().get(); }
    bool visible() const { return visible_; }

    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    // The panel's size; the base answers the view's width and 240 points.
    virtual platform::ui::Size sizeThatFits(platform::ui::Size size);
    platform::ui::Size contentSize() const;

    void setVisible(bool visible, bool animated);
    void setVisible(bool visible);
    void applyVisibilityState();
    virtual void layoutContainer();

    // Refused (with a log line) when `parent` is a navigation controller.
    void presentFromViewController(const platform::ui::ViewController::Ptr& parent, bool animated);
    void dismissFromSender();
    void dismissAnimated(bool animated, std::function<void()> completion = {});

private:
    std::weak_ptr<NRVActionSheetViewControllerDelegate> delegate_;
    std::weak_ptr<platform::ui::View> containerView_;
    std::weak_ptr<platform::ui::View> dimmingView_;
    bool visible_ = false;
};

} // namespace payment
