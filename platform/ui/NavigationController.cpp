/*
 * Runs a stack of child controllers, showing the top one's view under a navigation bar. Push, pop
 * and replace follow one pattern: finish any running transition, note the old top, change the
 * stack, then call show. That places the new view, sends the appearance calls, updates the bar and
 * leaves the closing steps in pendingFinish_. finishTransition runs those steps once, either when
 * the animation ends or early, when another stack change comes first.
 */
#include "platform/ui/NavigationController.h"

#include "platform/ui/Window.h"

#include <algorithm>

namespace platform::ui {

namespace {

const Duration pushDuration = seconds(0.3);

// Passes layout on to the controller, which alone knows how the bar and the content share the
// space.
class NavigationView : public View {
public:
    void layoutSubviews() override {
        if (auto* nav = dynamic_cast<NavigationController*>(viewController())) {
            nav->layoutContent();
        }
    }
};

} // namespace

NavigationController::NavigationController(const Ptr& root) : NavigationController(root, {}) {}

// The root joins the stack before any view exists; loadView picks it up later. An empty makeBar
// gives a plain NavigationBar.
NavigationController::NavigationController(const Ptr& root,
                                           std::function<std::shared_ptr<NavigationBar>()> makeBar)
    : makeBar_(std::move(makeBar)) {
    if (root) {
        addChildViewController(root);
    }
}

ViewController::Ptr NavigationController::topViewController() const {
    const auto& stack = viewControllers();
    return stack.empty() ? nullptr : stack.back();
}

// A controller presented by this one comes first, then one presented by the top of the stack, then
// the top itself.
ViewController::Ptr NavigationController::visibleViewController() const {
    Ptr top = topViewController();
    if (Ptr p = presentedViewController()) {
        return p;
    }
    return top && top->presentedViewController() ? top->presentedViewController() : top;
}

std::vector<ViewController::Ptr> NavigationController::appearingChildren() const {
    Ptr top = topViewController();
    return top ? std::vector<Ptr>{top} : std::vector<Ptr>{};
}

void NavigationController::loadView() {
    Window* key = Window::keyWindow();
    Size size = key ? key->bounds().size : DeviceProfile{}.screenSize;
    auto v = make<NavigationView>();
    v->setFrame({{0, 0}, size});
    v->setBackgroundColor(Color::whiteColor());
    v->setClipsToBounds(true);
    bar_ = makeBar_ ? makeBar_() : make<NavigationBar>();
    // The bar belongs to this controller, so its action holds the controller weakly to avoid a
    // cycle.
    std::weak_ptr<ViewController> weak = weak_from_this();
    bar_->setBackAction([weak] {
        if (auto nav = std::static_pointer_cast<NavigationController>(weak.lock())) {
            nav->popViewController(true);
        }
    });
    setView(v);
    if (Ptr top = topViewController()) {
        v->addSubview(top->viewPtr());
    }
    // The bar goes in last and so lies above the content; show counts on it being the last
    // subview.
    v->addSubview(bar_);
    updateBar();
}

NavigationBar& NavigationController::navigationBar() {
    // Loading the view is what creates bar_, so this must come before the dereference.
    view();
    return *bar_;
}

// The height taken from the top of the view: 0 with the bar hidden, otherwise the bar's 44 plus
// the status bar where there is one. With a status bar of 20 that is 64.
double NavigationController::barBottom() const {
    if (barHidden_) {
        return 0;
    }
    Ptr top = topViewController();
    bool statusHidden = top && top->prefersStatusBarHidden();
    Window* w = window();
    double status = statusHidden ? 0 : (w ? w->profile().statusBarHeight : 20);
    // A sheet or popover away from the window's top edge has no status bar above its bar.
    if (w && isViewLoaded() && view_->convert(Point{0, 0}, nullptr).y >= status) {
        status = 0;
    }
    return status + NavigationBar::barHeight;
}

Rect NavigationController::contentFrame() const {
    Rect b = isViewLoaded() ? const_cast<NavigationController*>(this)->view().bounds() : Rect{};
    double top = barBottom();
    return {0, top, b.width(), std::max(0.0, b.height() - top)};
}

void NavigationController::layoutContent() {
    if (!bar_) {
        return;
    }
    double width = view().bounds().width();
    bar_->setHidden(barHidden_);
    bar_->setFrame({0, 0, width, barBottom()});
    // During a transition show has already set the frames for the animation, and setting the top
    // view's frame here would disturb the slide.
    if (!isInTransition()) {
        if (Ptr top = topViewController()) {
            top->view().setFrame(contentFrame());
        }
    }
}

void NavigationController::setNavigationBarHidden(bool hidden, bool) {
    barHidden_ = hidden;
    if (isViewLoaded()) {
        view().setNeedsLayout();
    }
}

void NavigationController::updateBar() {
    if (!bar_) {
        return;
    }
    const auto& stack = viewControllers();
    if (stack.empty()) {
        bar_->show(nullptr, std::nullopt);
        return;
    }
    // Stays unset for the root, which gets no back button. If the item below has neither a back
    // title nor a title, the bar receives an empty string and falls back to its own word.
    std::optional<std::string> back;
    if (stack.size() > 1) {
        const auto& below = stack[stack.size() - 2];
        back = below->navigationItem().backButtonTitle().empty()
                   ? below->navigationItem().title()
                   : below->navigationItem().backButtonTitle();
    }
    bar_->show(&stack.back()->navigationItem(), back);
    view().setNeedsLayout();
}

void NavigationController::pushViewController(const Ptr& vc, bool animated) {
    // A controller already in this stack is not pushed again.
    if (!vc || vc->parentViewController() == this) {
        return;
    }
    // Must precede the stack change, so that the earlier transition sends its last appearance
    // calls while its own top is still in place.
    finishTransition();
    Ptr from = topViewController();
    addChildViewController(vc);
    show(from, vc, true, animated);
}

ViewController::Ptr NavigationController::popViewController(bool animated) {
    finishTransition();
    // The root stays: a stack of one or none gives null.
    if (viewControllers().size() < 2) {
        return nullptr;
    }
    // Held here because removal takes it off the stack; it is still needed for the transition and
    // the result.
    Ptr from = topViewController();
    from->removeFromParentViewController();
    show(from, topViewController(), false, animated);
    return from;
}

std::vector<ViewController::Ptr> NavigationController::popToViewController(const ViewController* vc,
                                                                           bool animated) {
    finishTransition();
    const auto& stack = viewControllers();
    auto it = std::find_if(stack.begin(), stack.end(), [&](auto& p) { return p.get() == vc; });
    // Nothing to pop when the target is not in the stack or is already on top.
    if (it == stack.end() || it + 1 == stack.end()) {
        return {};
    }
    // Copied before the loop because each removal changes the stack. From A, B, C back to A this
    // holds B and C, and they are returned in that order.
    std::vector<Ptr> popped(it + 1, stack.end());
    Ptr from = topViewController();
    for (auto& p : popped) {
        p->removeFromParentViewController();
    }
    show(from, topViewController(), false, animated);
    return popped;
}

std::vector<ViewController::Ptr> NavigationController::popToRootViewController(bool animated) {
    const auto& stack = viewControllers();
    return stack.empty() ? std::vector<Ptr>{} : popToViewController(stack.front().get(), animated);
}

void NavigationController::setViewControllers(std::vector<Ptr> list, bool animated) {
    finishTransition();
    Ptr from = topViewController();
    // Walks a copy, since each removal shrinks the list.
    for (auto& old : std::vector<Ptr>(viewControllers())) {
        old->removeFromParentViewController();
    }
    for (auto& vc : list) {
        addChildViewController(vc);
    }
    Ptr to = topViewController();
    // With the same controller on top there is nothing to slide, but the one below may differ, so
    // the back title is refreshed.
    if (from == to) {
        updateBar();
        return;
    }
    // A changed top slides in as a push does, even when the new list is shorter.
    show(from, to, true, animated);
}

void NavigationController::show(const Ptr& from, const Ptr& to, bool forward, bool animated) {
    // Before the view is loaded only the stack changes; loadView later shows whatever is on top.
    if (!isViewLoaded()) {
        return;
    }
    if (auto listener = delegate(); listener && to && to != from) {
        listener->navigationControllerWillShowViewController(*this, to, animated);
    }
    bool visible = isVisible();
    animated = animated && visible;
    View& container = view();
    Rect frame = contentFrame();
    double width = frame.width();
    View::Ptr toView = to ? to->viewPtr() : nullptr;
    if (toView) {
        // The starting position must take hold at once, even if the caller is inside an animation.
        // At a width of 320 a pushed view starts at x 320 and a popped-to view at -96.
        View::performWithoutAnimation([&] {
            toView->setAlpha(1);
            toView->setFrame(animated ? frame.offsetBy(forward ? width : -width * 0.3, 0) : frame);
        });
        // Just below the bar, which is the last subview.
        container.insertSubview(toView, container.subviews().size() - 1);
    }
    if (visible) {
        if (from) {
            from->sendWillDisappear(animated);
        }
        if (to) {
            to->sendWillAppear(animated);
        }
    }
    updateBar();
    // Holds both controllers strongly, so a popped one lives until its view is taken out and it
    // has been told it disappeared.
    pendingFinish_ = [from, to, visible, animated] {
        if (from && from->isViewLoaded() && from != to) {
            from->view().removeFromSuperview();
        }
        if (visible && from) {
            from->sendDidDisappear(animated);
        }
        if (visible && to) {
            to->sendDidAppear(animated);
        }
    };
    if (!animated) {
        finishTransition();
        return;
    }
    // Marks this animation's completion. If it holds 5, an early finish moves the count to 6 and
    // the next animated change takes 7, so the late completion with 5 does nothing.
    unsigned generation = ++generation_;
    std::weak_ptr<ViewController> weak = weak_from_this();
    View::animate(
        pushDuration,
        [&] {
            if (toView) {
                toView->setFrame(frame);
            }
            // The leaving view moves the other way: 30% of the width to the left under a push,
            // fully out to the right on a pop.
            if (from && from->isViewLoaded()) {
                from->view().setFrame(frame.offsetBy(forward ? -width * 0.3 : width, 0));
            }
        },
        [weak, generation](bool) {
            auto self = std::static_pointer_cast<NavigationController>(weak.lock());
            if (self && generation == self->generation_) {
                self->finishTransition();
            }
        });
}

void NavigationController::finishTransition() {
    if (!pendingFinish_) {
        return;
    }
    // Makes the completion of the animation being cut short out of date.
    ++generation_;
    // Taken out before it runs, so an appearance callback that pushes or pops finds nothing
    // pending and cannot run it again. The member is cleared explicitly because a moved-from
    // function is not guaranteed to be empty.
    auto finish = std::move(pendingFinish_);
    pendingFinish_ = nullptr;
    if (Ptr top = topViewController()) {
        // The content frame is worked out afresh, as the bar may have been hidden or the view
        // resized during the slide.
        View::performWithoutAnimation([&] { top->view().setFrame(contentFrame()); });
    }
    finish();
}

} // namespace platform::ui
