#pragma once

#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationControllerDelegate.h"
#include "platform/ui/ViewController.h"

#include <functional>
#include <memory>
#include <vector>

namespace platform::ui {

// A stack of controllers under a navigation bar. A call made while a transition runs finishes
// that transition first.
class NavigationController : public ViewController {
public:
    explicit NavigationController(const Ptr& root);
    // A controller whose bar is made by `makeBar` (a navigation-bar subclass) when the view loads.
    NavigationController(const Ptr& root, std::function<std::shared_ptr<NavigationBar>()> makeBar);

    const std::vector<Ptr>& viewControllers() const { return childViewControllers(); }
    Ptr topViewController() const;
    // The top controller, or what it presents.
    Ptr visibleViewController() const;

    virtual void pushViewController(const Ptr& vc, bool animated);
    // The controller taken off, or null at the root.
    virtual Ptr popViewController(bool animated);
    virtual std::vector<Ptr> popToViewController(const ViewController* vc, bool animated);
    virtual std::vector<Ptr> popToRootViewController(bool animated);
    virtual void setViewControllers(std::vector<Ptr> list, bool animated);

    NavigationBar& navigationBar();
    bool isNavigationBarHidden() const { return barHidden_; }
    void setNavigationBarHidden(bool hidden, bool animated);
    bool isInTransition() const { return static_cast<bool>(pendingFinish_); }

    void loadView() override;
    // Places the bar and the top controller's view; the controller's view calls it on layout.
    void layoutContent();

    std::shared_ptr<NavigationControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<NavigationControllerDelegate> d) { delegate_ = std::move(d); }

protected:
    std::vector<Ptr> appearingChildren() const override;

private:
    void show(const Ptr& from, const Ptr& to, bool forward, bool animated);
    void finishTransition();
    void updateBar();
    Rect contentFrame() const;
    double barBottom() const;

    std::shared_ptr<NavigationBar> bar_;
    bool barHidden_ = false;
    std::function<void()> pendingFinish_;
    unsigned generation_ = 0;
    std::function<std::shared_ptr<NavigationBar>()> makeBar_;
    std::weak_ptr<NavigationControllerDelegate> delegate_;
};

} // namespace platform::ui
