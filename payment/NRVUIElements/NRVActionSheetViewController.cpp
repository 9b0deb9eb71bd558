/*
 * Covers a parent's screen with a panel and a dimming view, and slides the panel by changing
 * frames. The flag visible_ drives it: layoutContainer derives both frames from it and
 * applyVisibilityState the dimming, so an animation is a change of that flag inside View::animate.
 * Presenting attaches the sheet as a child before sliding it in; dismissing slides it out first
 * and detaches it in the animation's completion.
 */
#include "payment/NRVUIElements/NRVActionSheetViewController.h"

#include "platform/foundation/Log.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TapGesture.h"

#include <cassert>

namespace payment {

using namespace platform::ui;

namespace {

const Color panelColor = Color::rgb(0.97, 0.97, 0.97);

} // namespace

void NRVActionSheetViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    view().setBackgroundColor(Color::clear());
    auto panel = make<View>(Rect{});
    panel->setBackgroundColor(panelColor);
    // Held weakly: the view hierarchy owns the panel once it is added, and the local pointer keeps
    // it alive until then.
    containerView_ = panel;
    view().addSubview(panel);
    auto dimming = make<View>(Rect{});
    dimmingView_ = dimming;
    view().addSubview(dimming);
    // Needs both views in place, as layoutContainer returns early without them. With visible_
    // still false this parks the panel below the bottom edge.
    applyVisibilityState();
    // The recognizer lives in the controller's own view tree, so a strong capture would be a cycle
    // that keeps the sheet alive.
    std::weak_ptr<ViewController> weak = weak_from_this();
    dimming->addGestureRecognizer(make<TapGesture>([weak](GestureRecognizer& tap) {
        auto self = std::dynamic_pointer_cast<NRVActionSheetViewController>(weak.lock());
        if (self && tap.state() == GestureState::Ended) {
            self->dismissFromSender();
        }
    }));
}

void NRVActionSheetViewController::viewDidLayoutSubviews() {
    ViewController::viewDidLayoutSubviews();
    layoutContainer();
}

Size NRVActionSheetViewController::sizeThatFits(Size) {
    return {view().bounds().width(), 240};
}

Size NRVActionSheetViewController::contentSize() const {
    auto panel = containerView_.lock();
    return panel ? panel->bounds().size : Size{};
}

void NRVActionSheetViewController::setVisible(bool visible, bool animated) {
    if (!animated) {
        setVisible(visible);
        return;
    }
    // Sets the starting frames and dimming outside the animation, so the slide begins from the
    // current state and not from an outdated layout.
    applyVisibilityState();
    View::animate(platform::seconds(slideSeconds), platform::seconds(0), AnimationCurve::EaseOut,
                  [&] { setVisible(visible); });
}

void NRVActionSheetViewController::setVisible(bool visible) {
    if (visible == visible_) {
        return;
    }
    visible_ = visible;
    applyVisibilityState();
}

void NRVActionSheetViewController::applyVisibilityState() {
    if (auto dimming = dimmingView_.lock()) {
        dimming->setBackgroundColor(Color::black().withAlpha(visible_ ? 0.5 : 0));
    }
    layoutContainer();
}

void NRVActionSheetViewController::layoutContainer() {
    auto panel = containerView_.lock();
    auto dimming = dimmingView_.lock();
    if (!panel || !dimming) {
        return;
    }
    Size size = sizeThatFits(view().bounds().size);
    double height = view().bounds().height();
    // In a view 800 high with a 240 panel, y is 560 when visible and 800 when hidden. The dimming
    // view ends at y, so it covers what the panel leaves free.
    double y = visible_ ? height - size.height : height;
    panel->setFrame({panel->frame().x(), y, size.width, size.height});
    // Lays out the panel's content at once, so that inside an animation block it moves along with
    // the panel.
    panel->layoutIfNeeded();
    dimming->setFrame({0, 0, view().bounds().width(), y});
}

void NRVActionSheetViewController::presentFromViewController(const ViewController::Ptr& parent,
                                                             bool animated) {
    if (!parent) {
        return;
    }
    if (dynamic_cast<NavigationController*>(parent.get())) {
        // The sheet would become one of the navigation controller's screens.
        platform::log("Action sheet view controller should not be presented from "
                      "UINavigationController, as this would add it as an unexpected child");
        assert(!"Action sheet presented from a navigation controller");
        return;
    }
    // Requires the sheet to be owned by a shared_ptr already.
    auto self = shared_from_this();
    parent->addChildViewController(self);
    view().setFrame(parent->view().bounds());
    parent->view().addSubview(viewPtr());
    didMoveToParentViewController(parent.get());
    // Settles the layout while the sheet is still hidden; otherwise the first layout could get
    // mixed into the slide.
    view().layoutIfNeeded();
    setVisible(true, animated);
}

void NRVActionSheetViewController::dismissFromSender() {
    dismissAnimated(true);
}

void NRVActionSheetViewController::dismissAnimated(bool animated,
                                                   std::function<void()> completion) {
    // The completion holds this pointer, since leaving the parent may drop the last other
    // reference to the sheet.
    auto self = std::dynamic_pointer_cast<NRVActionSheetViewController>(shared_from_this());
    // The unanimated case takes the same route with a duration of 0, so delegate calls and
    // clean-up keep one order.
    View::animate(
        platform::seconds(animated ? slideSeconds : 0), platform::seconds(0),
        AnimationCurve::EaseIn,
        [&] {
            if (auto d = delegate_.lock()) {
                d->actionSheetViewControllerWillHide(*this);
            }
            willMoveToParentViewController(nullptr);
            // Not animated here because the surrounding block already animates; passing true would
            // start a second animation with its own curve.
            setVisible(false, false);
        },
        [self, completion = std::move(completion)](bool) {
            if (auto d = self->delegate_.lock()) {
                d->actionSheetViewControllerDidHide(*self);
            }
            self->view().removeFromSuperview();
            self->removeFromParentViewController();
            // Runs last, when the sheet is off the screen and out of its parent, so the caller can
            // present something else.
            if (completion) {
                completion();
            }
        });
}

} // namespace payment
