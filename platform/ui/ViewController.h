#pragma once

#include "platform/ui/NavigationItem.h"
#include "platform/ui/Responder.h"
#include "platform/ui/View.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform::ui {

class NavigationController;
class Window;

enum class ModalPresentationStyle { FullScreen, OverFullScreen, FormSheet };
enum class ModalTransitionStyle { CoverVertical, CrossDissolve };

enum InterfaceOrientationMask : unsigned {
    OrientationPortrait = 1u << 1,
    OrientationPortraitUpsideDown = 1u << 2,
    OrientationLandscapeRight = 1u << 3,
    OrientationLandscapeLeft = 1u << 4,
    OrientationAll = 0x1e,
};

// Owns one screen's view and answers its life cycle. Whoever shows the view (the window, a
// navigation controller, a presentation) calls the will-hooks before and the did-hooks after
// the transition.
class ViewController : public Responder, public std::enable_shared_from_this<ViewController> {
public:
    using Ptr = std::shared_ptr<ViewController>;
    using Completion = std::function<void()>;

    ViewController();
    ~ViewController() override;
    ViewController(const ViewController&) = delete;
    ViewController& operator=(const ViewController&) = delete;

    // The view, loaded on first use: loadView, then viewDidLoad.
    View& view();
    View::Ptr viewPtr();
    bool isViewLoaded() const { return view_ != nullptr; }
    void setView(View::Ptr view);

    virtual void loadView();
    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool) {}
    virtual void viewDidAppear(bool) {}
    virtual void viewWillDisappear(bool) {}
    virtual void viewDidDisappear(bool) {}
    virtual void didReceiveMemoryWarning() {}
    // Around the layout of this controller's view (its own layoutSubviews).
    virtual void viewWillLayoutSubviews() {}
    virtual void viewDidLayoutSubviews() {}
    virtual bool prefersStatusBarHidden() const { return false; }
    virtual unsigned supportedInterfaceOrientations() const { return OrientationAll; }

    const std::string& title() const { return title_; }
    void setTitle(std::string t);
    NavigationItem& navigationItem() { return navigationItem_; }

    // Containment.
    ViewController* parentViewController() const { return parent_; }
    const std::vector<Ptr>& childViewControllers() const { return children_; }
    void addChildViewController(const Ptr& child);
    void removeFromParentViewController();
    // addChildViewController sends willMove (the parent) itself; the caller sends didMove (the
    // parent) once the child's view is in place. removeFromParentViewController sends didMove
    // (null); the caller sends willMove (null) before.
    virtual void willMoveToParentViewController(ViewController*) {}
    virtual void didMoveToParentViewController(ViewController*) {}
    NavigationController* navigationController() const;

    // Modal presentation. Completions run on the main queue after the transition, also when
    // there was nothing to dismiss.
    void present(const Ptr& vc, bool animated, Completion completion = {});
    void dismiss(bool animated, Completion completion = {});
    Ptr presentedViewController() const { return presented_; }
    ViewController* presentingViewController() const;
    bool isBeingDismissed() const { return beingDismissed_; }
    ModalPresentationStyle modalPresentationStyle() const { return presentationStyle_; }
    void setModalPresentationStyle(ModalPresentationStyle s) { presentationStyle_ = s; }
    ModalTransitionStyle modalTransitionStyle() const { return transitionStyle_; }
    void setModalTransitionStyle(ModalTransitionStyle s) { transitionStyle_ = s; }

    Window* window() const;
    // The height of the bars above this screen's content.
    double topLayoutGuideLength() const;
    Responder* nextResponder() const override;

    // Appearance calls, forwarded to the children that appear with this controller.
    void sendWillAppear(bool animated);
    void sendDidAppear(bool animated);
    void sendWillDisappear(bool animated);
    void sendDidDisappear(bool animated);
    bool isVisible() const { return visible_; }

protected:
    // The children whose views appear with this one; a navigation controller has only its top.
    virtual std::vector<Ptr> appearingChildren() const { return children_; }

private:
    friend class NavigationController;
    friend class Window;

    ViewController* presentationHost();
    Rect presentedFrame(const Window& w) const;
    void finishDismissal(const Ptr& presenter, bool animated, const Completion& completion);

    View::Ptr view_;
    std::string title_;
    NavigationItem navigationItem_;
    ViewController* parent_ = nullptr;
    std::vector<Ptr> children_;
    Ptr presented_;
    std::weak_ptr<ViewController> presenting_;
    bool beingDismissed_ = false;
    std::vector<std::function<void()>> afterAppearing_;
    bool visible_ = false;
    ModalPresentationStyle presentationStyle_ = ModalPresentationStyle::FullScreen;
    ModalTransitionStyle transitionStyle_ = ModalTransitionStyle::CoverVertical;
    // The shade behind this controller while it is shown as a sheet on a tablet.
    View::Ptr dimming_;
    void addSheetDimming(Window& w, bool animated);
};

} // namespace platform::ui
