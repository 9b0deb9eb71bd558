/*
 * Loads a controller's view on first use, keeps the tree of parent and child controllers, and runs
 * modal presentation and dismissal. The outermost parent does the presenting: it owns the
 * presented controller through presented_, which points back weakly through presenting_. Both
 * directions set or clear these links first, then send the "will" hooks, move the views, and send
 * the "did" hooks from a finish closure that keeps the controllers alive. A presentation asked for
 * before the presenter is on screen waits in afterAppearing_ until sendDidAppear() runs it.
 */
#include "platform/ui/ViewController.h"

#include "platform/dispatch/MainQueue.h"
#include "platform/foundation/Log.h"
#include "platform/ui/DimmingView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <utility>

namespace platform::ui {

namespace {

const Duration modalDuration = seconds(0.3);

} // namespace

ViewController::ViewController() = default;

ViewController::~ViewController() {
    // The view may outlive the controller, or may have been given to another one, so the link is
    // cleared just when it still points here.
    if (view_ && view_->viewController_ == this) {
        view_->viewController_ = nullptr;
    }
    for (auto& c : children_) {
        c->parent_ = nullptr;
    }
}

View& ViewController::view() {
    return *viewPtr();
}

View::Ptr ViewController::viewPtr() {
    if (!view_) {
        // An override of loadView() must call setView() before it uses view(); until then view_ is
        // null and view() would start loading again. viewDidLoad() runs with view_ in place and
        // can use it freely.
        loadView();
        if (!view_) {
            setView(make<View>());
        }
        viewDidLoad();
    }
    return view_;
}

void ViewController::setView(View::Ptr view) {
    // The old view may have been taken over by another controller, whose link must stay. After
    // setView(nullptr), the next use of view() loads again and repeats viewDidLoad().
    if (view_ && view_->viewController_ == this) {
        view_->viewController_ = nullptr;
    }
    view_ = std::move(view);
    if (view_) {
        view_->viewController_ = this;
    }
}

void ViewController::loadView() {
    Window* key = Window::keyWindow();
    Size size = key ? key->bounds().size : DeviceProfile{}.screenSize;
    auto v = make<View>(Rect{{0, 0}, size});
    v->setBackgroundColor(Color::whiteColor());
    setView(v);
}

void ViewController::setTitle(std::string t) {
    title_ = t;
    navigationItem_.setTitle(std::move(t));
}

void ViewController::addChildViewController(const Ptr& child) {
    if (!child || child->parent_ == this) {
        return;
    }
    // The old parent is left completely, including its didMoveToParentViewController(nullptr),
    // before the new one is announced.
    child->removeFromParentViewController();
    child->willMoveToParentViewController(this);
    child->parent_ = this;
    children_.push_back(child);
}

void ViewController::removeFromParentViewController() {
    if (!parent_) {
        return;
    }
    auto& siblings = parent_->children_;
    // The parent's list may hold the last reference, so this one keeps the controller alive until
    // the hook has returned.
    auto self = shared_from_this();
    siblings.erase(std::remove(siblings.begin(), siblings.end(), self), siblings.end());
    parent_ = nullptr;
    didMoveToParentViewController(nullptr);
}

NavigationController* ViewController::navigationController() const {
    // The search starts at the parent, so a navigation controller does not find itself.
    for (ViewController* p = parent_; p; p = p->parent_) {
        if (auto* nav = dynamic_cast<NavigationController*>(p)) {
            return nav;
        }
    }
    return nullptr;
}

ViewController* ViewController::presentingViewController() const {
    // A child inside a presented container has no presenter of its own and reports the one of its
    // nearest presented ancestor.
    for (const ViewController* v = this; v; v = v->parent_) {
        if (auto p = v->presenting_.lock()) {
            return p.get();
        }
    }
    return nullptr;
}

ViewController* ViewController::presentationHost() {
    ViewController* host = this;
    while (host->parent_) {
        host = host->parent_;
    }
    return host;
}

Window* ViewController::window() const {
    return view_ ? view_->window() : nullptr;
}

double ViewController::topLayoutGuideLength() const {
    if (navigationController() || prefersStatusBarHidden()) {
        return 0;
    }
    Window* w = window();
    return w ? w->profile().statusBarHeight : 0;
}

Responder* ViewController::nextResponder() const {
    // The view passes events to its controller first; the controller hands them on to the view's
    // superview, so the chain carries on up the view tree.
    return view_ ? view_->superview() : nullptr;
}

Rect ViewController::presentedFrame(const Window& w) const {
    Rect full = w.bounds();
    if (presentationStyle_ == ModalPresentationStyle::FormSheet &&
        w.profile().idiom == Idiom::Pad) {
        // A window smaller than the sheet shows all of it rather than cutting off its edges.
        Size s{std::min(540.0, full.width()), std::min(620.0, full.height())};
        // In a 1024 by 768 window the sheet is 540 by 620 at (242, 74); in one 500 wide it takes
        // the full width.
        return {full.midX() - s.width / 2, full.midY() - s.height / 2, s.width, s.height};
    }
    return full;
}

void ViewController::present(const Ptr& vc, bool animated, Completion completion) {
    ViewController* host = presentationHost();
    Window* w = host->window();
    // A host with a presenter but no window is still being brought in, because its view is loaded
    // before it is added to the window. The stored call holds both controllers until then.
    if (vc && !w && host->presenting_.lock() && !host->beingDismissed_) {
        // On its way in (presented from its own viewDidLoad): present once it is on screen.
        auto self = shared_from_this();
        host->afterAppearing_.push_back(
            [self, vc, animated, completion] { self->present(vc, animated, completion); });
        return;
    }
    // A refused call is logged and returns without running the completion.
    if (!vc || !w || host->presented_ || vc->presenting_.lock() || vc->parent_) {
        log("ViewController: cannot present: no window, already presenting, or already shown");
        return;
    }
    auto hostPtr = host->shared_from_this();
    // The links are set before viewPtr() below, which may run viewDidLoad(). A presentation
    // started from there is recognised as early, and so deferred, by presenting_ being set.
    host->presented_ = vc;
    vc->presenting_ = hostPtr;
    bool covers = vc->presentationStyle_ == ModalPresentationStyle::FullScreen;
    View::Ptr v = vc->viewPtr();
    Rect final = vc->presentedFrame(*w);
    // The starting state is set outside any animation, so that just the way to the final state is
    // animated. Alpha goes back to 1 because an earlier faded dismissal leaves it at 0. In a
    // window 800 high, a sliding view with its final y at 0 starts at y 800.
    View::performWithoutAnimation([&] {
        v->setAlpha(1);
        v->setFrame(final);
        if (animated && vc->transitionStyle_ == ModalTransitionStyle::CoverVertical) {
            v->setFrame(final.offsetBy(0, w->bounds().height()));
        } else if (animated) {
            v->setAlpha(0);
        }
    });
    // Under a form sheet the presenter stays in view, so it gets no disappearance hooks.
    if (covers) {
        host->sendWillDisappear(animated);
    }
    vc->sendWillAppear(animated);
    vc->addSheetDimming(*w, animated);
    w->addPresentedView(v);
    auto finish = [hostPtr, vc, covers, animated, completion](bool) {
        // If the controller was dismissed before the animation ended, presenting_ is already
        // cleared, and the presenter must not be hidden after the dismissal has shown it again.
        if (covers && vc->presentingViewController() == hostPtr.get()) {
            hostPtr->view().setHidden(true);
            hostPtr->sendDidDisappear(animated);
        }
        vc->sendDidAppear(animated);
        if (completion) {
            completion();
        }
    };
    if (animated) {
        View::animate(
            modalDuration,
            [&] {
                v->setFrame(final);
                v->setAlpha(1);
                if (vc->dimming_) {
                    vc->dimming_->setAlpha(1);
                }
            },
            finish);
    } else {
        // Queued rather than called, so that present() returns before viewDidAppear() and the
        // completion run, as it does with animation.
        mainQueue().async([finish] { finish(true); });
    }
}

void ViewController::addSheetDimming(Window& w, bool animated) {
    if (presentationStyle_ != ModalPresentationStyle::FormSheet ||
        w.profile().idiom != Idiom::Pad) {
        return;
    }
    dimming_ = make<DimmingView>();
    // An animated sheet starts with clear dimming, which present() fades in together with the
    // sheet's view.
    View::performWithoutAnimation([&] {
        dimming_->setFrame(w.bounds());
        dimming_->setAlpha(animated ? 0 : 1);
    });
    w.addPresentedView(dimming_);
}

void ViewController::dismiss(bool animated, Completion completion) {
    // What this controller itself presents goes first; otherwise the nearest presented one among
    // itself and its parents is dismissed, so a child can close the container it sits in.
    ViewController* target = presented_.get();
    for (ViewController* v = this; !target && v; v = v->parent_) {
        if (v->presenting_.lock()) {
            target = v;
        }
    }
    // With nothing to dismiss the completion still runs, queued, so callers waiting for it go on.
    if (!target || target->beingDismissed_) {
        if (completion) {
            mainQueue().async(completion);
        }
        return;
    }
    if (target->presented_) {
        target->presented_->dismiss(false);
    }
    // presented_ may be the last reference to the target, so it is held here while the link is
    // reset.
    Ptr keep = target->shared_from_this();
    Ptr presenter = target->presenting_.lock();
    presenter->presented_.reset();
    target->presenting_.reset();
    target->finishDismissal(presenter, animated, completion);
}

void ViewController::finishDismissal(const Ptr& presenter, bool animated,
                                     const Completion& completion) {
    Ptr self = shared_from_this();
    bool covers = presentationStyle_ == ModalPresentationStyle::FullScreen;
    beingDismissed_ = true;
    sendWillDisappear(animated);
    if (covers) {
        // The presenter is shown before the animation starts, so that it is visible behind the
        // leaving view.
        presenter->view().setHidden(false);
        presenter->sendWillAppear(animated);
    }
    auto finish = [self, presenter, covers, animated](bool) {
        self->view().removeFromSuperview();
        // Emptying dimming_ leaves nothing behind for a later presentation of the same controller.
        if (auto dim = std::exchange(self->dimming_, nullptr)) {
            dim->removeFromSuperview();
        }
        // Cleared before the hooks, so that a hook which presents or dismisses again does not find
        // a dismissal still under way.
        self->beingDismissed_ = false;
        self->sendDidDisappear(animated);
        if (covers) {
            presenter->sendDidAppear(animated);
        }
    };
    if (!animated) {
        // Without animation the view is gone and the hooks have run before this call returns; the
        // completion alone is queued.
        finish(true);
        if (completion) {
            mainQueue().async(completion);
        }
        return;
    }
    View& v = view();
    Window* w = v.window();
    // Moving down by the window's height takes the view out of sight: with 800, a centre at y 400
    // ends at 1200. Without a window the view's own height serves.
    double drop = w ? w->bounds().height() : v.bounds().height();
    bool slide = transitionStyle_ == ModalTransitionStyle::CoverVertical;
    View::animate(
        modalDuration,
        [&] {
            if (slide) {
                v.setCenter({v.center().x, v.center().y + drop});
            } else {
                v.setAlpha(0);
            }
            if (dimming_) {
                dimming_->setAlpha(0);
            }
        },
        [finish, completion](bool done) {
            finish(done);
            if (completion) {
                completion();
            }
        });
}

void ViewController::sendWillAppear(bool animated) {
    viewWillAppear(animated);
    for (auto& c : appearingChildren()) {
        c->sendWillAppear(animated);
    }
}

void ViewController::sendDidAppear(bool animated) {
    visible_ = true;
    viewDidAppear(animated);
    for (auto& c : appearingChildren()) {
        c->sendDidAppear(animated);
    }
    // The list is emptied before the tasks run, so a task that defers another presentation adds to
    // a fresh list and does not disturb this loop.
    for (auto& task : std::exchange(afterAppearing_, {})) {
        task();
    }
}

void ViewController::sendWillDisappear(bool animated) {
    viewWillDisappear(animated);
    for (auto& c : appearingChildren()) {
        c->sendWillDisappear(animated);
    }
}

void ViewController::sendDidDisappear(bool animated) {
    visible_ = false;
    viewDidDisappear(animated);
    for (auto& c : appearingChildren()) {
        c->sendDidDisappear(animated);
    }
}

} // namespace platform::ui
