/*
 * Keeps a tree of views: their geometry and look, the links between them, layout, hit testing,
 * coordinate conversion and the values shown during animations. The animated setters drop
 * unchanged values, then tell the Animator while the field still holds the old value, then write
 * it and mark the window for redraw. Changes to the tree go through attach() and
 * removeFromSuperview(), which keep the superview links, the subview lists and the window
 * notifications in step. Layout and geometry work on the model values; the presentation methods
 * put layer animations over block animations over the model.
 */
#include "platform/ui/View.h"

#include "platform/foundation/Log.h"
#include "platform/ui/Animator.h"
#include "platform/ui/GestureArena.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/SpringTiming.h"
#include "platform/ui/TransitionAnimator.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

namespace platform::ui {

using Property = Animator::Property;

View::View(const Rect& frame) : layer_(*this) {
    setFrame(frame);
}

// Subviews and recognizers are shared and may outlive this view, so their plain back pointers have
// to be cleared here.
View::~View() {
    for (auto& s : subviews_) {
        s->superview_ = nullptr;
    }
    for (auto& r : gestureRecognizers_) {
        r->view_ = nullptr;
    }
}

Rect View::frame() const {
    Size s = bounds_.size;
    if (transform_.isIdentity()) {
        return {center_.x - s.width / 2, center_.y - s.height / 2, s.width, s.height};
    }
    // With a transform the frame is the box around the four transformed corners. A 100 by 50 view
    // centred at (50, 25) and turned by 90 degrees spans x -25 to 25 and y -50 to 50 about its
    // centre, which gives the frame (25, -25, 50, 100).
    Point corners[] = {{-s.width / 2, -s.height / 2},
                       {s.width / 2, -s.height / 2},
                       {-s.width / 2, s.height / 2},
                       {s.width / 2, s.height / 2}};
    double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    for (Point c : corners) {
        Point p = transform_.apply(c);
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
    return {center_.x + x0, center_.y + y0, x1 - x0, y1 - y0};
}

void View::setFrame(const Rect& frame) {
    setCenter(frame.center());
    // The bounds origin is kept, so a scrolled view stays scrolled when it is moved or resized.
    setBounds({bounds_.origin, frame.size});
}

void View::setBounds(const Rect& bounds) {
    if (bounds == bounds_) {
        return;
    }
    // A change of origin alone, as in scrolling, needs a redraw but no layout and no size
    // animation. The comparison has to come before bounds_ is overwritten.
    bool resized = bounds.size != bounds_.size;
    if (resized) {
        Animator::shared().willChange(*this, Property::Size);
    }
    bounds_ = bounds;
    if (resized) {
        setNeedsLayout();
    }
    setNeedsDisplay();
}

void View::setCenter(Point c) {
    if (c == center_) {
        return;
    }
    Animator::shared().willChange(*this, Property::Center);
    center_ = c;
    setNeedsDisplay();
}

void View::setTransform(const AffineTransform& t) {
    if (t == transform_) {
        return;
    }
    Animator::shared().willChange(*this, Property::Transform);
    transform_ = t;
    setNeedsDisplay();
}

void View::setAlpha(double a) {
    // Clamping comes before the comparison, so that setting 1.7 on a view already at 1 counts as
    // no change and starts no animation.
    a = std::clamp(a, 0.0, 1.0);
    if (a == alpha_) {
        return;
    }
    Animator::shared().willChange(*this, Property::Alpha);
    alpha_ = a;
    setNeedsDisplay();
}

void View::setHidden(bool h) {
    if (h == hidden_) {
        return;
    }
    // Hiding is not announced to the Animator, so it takes effect at once even inside an animation
    // block.
    hidden_ = h;
    setNeedsDisplay();
}

void View::setClipsToBounds(bool c) {
    clipsToBounds_ = c;
    setNeedsDisplay();
}

void View::setBackgroundColor(const Color& c) {
    if (c == backgroundColor_) {
        return;
    }
    Animator::shared().willChange(*this, Property::BackgroundColor);
    backgroundColor_ = c;
    setNeedsDisplay();
}

void View::addSubview(Ptr view) {
    attach(std::move(view), subviews_.size());
}

void View::insertSubview(Ptr view, size_t index) {
    attach(std::move(view), index);
}

void View::attach(Ptr view, size_t index) {
    // Refusing an ancestor keeps the tree free of cycles; with one, the walks up the superview
    // links would not end.
    if (!view || view.get() == this || isDescendantOf(view.get())) {
        log("View: refused to add a view inside itself");
        return;
    }
    // A view already held here just changes its place, without the superview hook. It is taken out
    // first, so the index counts in the list without it: moving A in [A, B, C] to index 3 leaves
    // [B, C], is clamped to 2 and ends as [B, C, A].
    if (view->superview_ == this) {
        auto it = std::find(subviews_.begin(), subviews_.end(), view);
        subviews_.erase(it);
    } else {
        // Leaving the old superview completes first, with its own notifications. A view moved
        // between two superviews in one window is therefore told twice: once that it has no
        // window, then that it has one again.
        if (view->superview_) {
            view->removeFromSuperview();
        }
        view->willMoveToSuperview(this);
    }
    // The index is clamped here because the removal or the hook above may have shortened the list.
    index = std::min(index, subviews_.size());
    subviews_.insert(subviews_.begin() + static_cast<long>(index), view);
    // Read before superview_ is set, so that the comparison tells whether this step changed the
    // window.
    Window* before = view->window();
    view->superview_ = this;
    if (view->window() != before) {
        view->notifyMovedToWindow();
    }
    setNeedsLayout();
    setNeedsDisplay();
}

void View::removeFromSuperview() {
    View* parent = superview_;
    if (!parent) {
        return;
    }
    // Everything that needs the window comes before the link is cut: afterwards window() no longer
    // reaches it, and key input would stay with a view that has left the tree.
    Window* w = window();
    bool hadWindow = w != nullptr;
    if (w && w->firstResponder() && w->firstResponder()->isDescendantOf(this)) {
        w->setFirstResponder(nullptr);
    }
    // The parent's list may hold the last reference, so this one keeps the view alive through the
    // erase and the notifications below.
    Ptr self = shared_from_this();
    willMoveToSuperview(nullptr);
    parent->setNeedsDisplay();
    // The position is looked up after the hook has run, since the hook may have changed the list.
    auto it = std::find(parent->subviews_.begin(), parent->subviews_.end(), self);
    parent->subviews_.erase(it);
    superview_ = nullptr;
    if (hadWindow) {
        notifyMovedToWindow();
    }
}

void View::notifyMovedToWindow() {
    didMoveToWindow();
    // Hooks may add or remove subviews, so the loop runs over a copy, which also keeps the views
    // alive meanwhile.
    for (auto& s : std::vector<Ptr>(subviews_)) {
        s->notifyMovedToWindow();
    }
}

void View::bringSubviewToFront(View* view) {
    if (view && view->superview_ == this) {
        attach(view->shared_from_this(), subviews_.size());
    }
}

void View::sendSubviewToBack(View* view) {
    if (view && view->superview_ == this) {
        attach(view->shared_from_this(), 0);
    }
}

View* View::viewWithTag(int tag) {
    // Views start with tag 0, so a search for 0 stops at the first view left untagged.
    if (tag_ == tag) {
        return this;
    }
    for (auto& s : subviews_) {
        if (View* found = s->viewWithTag(tag)) {
            return found;
        }
    }
    return nullptr;
}

bool View::isDescendantOf(const View* ancestor) const {
    // A view counts as its own descendant, so removeFromSuperview() also catches the case where
    // the view itself has the keys.
    for (const View* v = this; v; v = v->superview_) {
        if (v == ancestor) {
            return true;
        }
    }
    return false;
}

Window* View::window() const {
    if (superview_) {
        return superview_->window();
    }
    // A mask has no superview and borrows the window of the view it masks.
    return maskedView_ ? maskedView_->window() : nullptr;
}

bool View::isHiddenInTree() const {
    for (const View* v = this; v; v = v->superview_) {
        if (v->hidden_) {
            return true;
        }
    }
    return false;
}

void View::setNeedsLayout() {
    needsLayout_ = true;
    setNeedsDisplay();
}

// Parents are laid out before their subviews, because a parent's layout may resize them and so
// mark them for layout in the same pass. The descent does not depend on this view's own flag,
// since setNeedsLayout() marks a single view and not its ancestors. The subviews are copied
// because their layout may change the list.
void View::layoutIfNeeded() {
    if (needsLayout_) {
        if (viewController_) {
            viewController_->viewWillLayoutSubviews();
        }
        layoutSubviews();
        if (viewController_) {
            viewController_->viewDidLayoutSubviews();
        }
        // What the layout itself changed is part of this pass.
        needsLayout_ = false;
    }
    for (auto& s : std::vector<Ptr>(subviews_)) {
        s->layoutIfNeeded();
    }
}

void View::sizeToFit() {
    Rect f = frame();
    // The default sizeThatFits() returns the size it is given, so a class that does not override
    // it shrinks to 0 by 0 here. The top left corner stays in place, not the centre.
    Size s = sizeThatFits({0, 0});
    setFrame({f.origin, s});
}

void View::draw(GraphicsContext&, const Rect&) {}

void View::setNeedsDisplay() {
    // Without a window there is nothing to mark; attach() asks again once the view has joined its
    // superview.
    if (Window* w = window()) {
        w->markNeedsDisplay();
    }
}

View* View::hitTest(Point p) {
    // A point outside the bounds rules out the whole subtree, including subviews that reach beyond
    // them. The model alpha counts, so a view fading out to 0 stops taking touches as soon as the
    // animation is set up.
    if (hidden_ || !userInteractionEnabled_ || alpha_ < 0.01 || !pointInside(p)) {
        return nullptr;
    }
    // The last subview is painted on top, so it is asked first.
    for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
        View* sub = it->get();
        if (View* hit = sub->hitTest(sub->convertFromSuperview(p))) {
            return hit;
        }
    }
    return this;
}

View* View::paintedViewAt(Point p) {
    if (hidden_ || alpha_ < 0.01 || !pointInside(p)) {
        return nullptr;
    }
    for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
        View* sub = it->get();
        if (View* found = sub->paintedViewAt(sub->convertFromSuperview(p))) {
            return found;
        }
    }
    // Null from a transparent container lets the caller's loop go on to the siblings behind it,
    // whereas hitTest() would stop at the container.
    return paintsItself() ? this : nullptr;
}

bool View::paintsItself() const {
    return !backgroundColor_.isClear() || layer_.gradient() || typeid(*this) != typeid(View);
}

bool View::pointInside(Point p) const {
    return bounds_.contains(p);
}

Point View::convertToSuperview(Point p) const {
    // The transform acts about the centre, so the point is first measured from there. With bounds
    // (0, 40, 100, 200) and centre (150, 300), the point (10, 60) becomes (-40, -80) and, without
    // a transform, lands at (110, 220).
    Point local{p.x - bounds_.origin.x - bounds_.size.width / 2,
                p.y - bounds_.origin.y - bounds_.size.height / 2};
    Point moved = transform_.apply(local);
    return {moved.x + center_.x, moved.y + center_.y};
}

Point View::convertFromSuperview(Point p) const {
    Point local = transform_.inverted().apply({p.x - center_.x, p.y - center_.y});
    return {local.x + bounds_.size.width / 2 + bounds_.origin.x,
            local.y + bounds_.size.height / 2 + bounds_.origin.y};
}

Point View::convertToWindow(Point p) const {
    const View* v = this;
    // The walk stops at the topmost view without applying that view's own centre or transform, so
    // the result is in its bounds coordinates. In a tree without a window, the topmost view takes
    // the window's part.
    while (v && v->superview_) {
        p = v->convertToSuperview(p);
        v = v->superview_;
    }
    return p;
}

Point View::convertFromWindow(Point p) const {
    std::vector<const View*> chain;
    for (const View* v = this; v && v->superview_; v = v->superview_) {
        chain.push_back(v);
    }
    // The chain was gathered from this view upward, but the conversion has to start at the top,
    // hence the reverse order.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        p = (*it)->convertFromSuperview(p);
    }
    return p;
}

Point View::convert(Point p, const View* to) const {
    // Going through the topmost view gives a meaningful result when both views belong to the same
    // tree.
    Point w = convertToWindow(p);
    return to ? to->convertFromWindow(w) : w;
}

Point View::convertFrom(Point p, const View* from) const {
    return convertFromWindow(from ? from->convertToWindow(p) : p);
}

Rect View::convert(const Rect& r, const View* to) const {
    Point a = convert(r.origin, to);
    Point b = convert(Point{r.maxX(), r.maxY()}, to);
    // A mirroring transform swaps the corners, so they are put in order again: x values of 30 and
    // 10 give x 10 and width 20.
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
}

Responder* View::nextResponder() const {
    if (viewController_) {
        return viewController_;
    }
    return superview_;
}

bool View::becomeFirstResponder() {
    Window* w = window();
    if (!w || !canBecomeFirstResponder()) {
        return false;
    }
    return w->setFirstResponder(this);
}

bool View::resignFirstResponder() {
    Window* w = window();
    if (w && w->firstResponder() == this) {
        return w->setFirstResponder(nullptr);
    }
    // A view without the keys has nothing to give up, which counts as success.
    return true;
}

bool View::isFirstResponder() const {
    Window* w = window();
    return w && w->firstResponder() == this;
}

void View::animate(Duration duration, const std::function<void()>& changes,
                   std::function<void(bool)> done) {
    Animator::shared().run(duration, Duration::zero(), AnimationCurve::EaseInOut, changes,
                           std::move(done));
}

void View::animate(Duration duration, Duration delay, AnimationCurve curve,
                   const std::function<void()>& changes, std::function<void(bool)> done) {
    Animator::shared().run(duration, delay, curve, changes, std::move(done));
}

void View::performWithoutAnimation(const std::function<void()>& changes) {
    Animator::shared().withoutAnimation(changes);
}

void View::animateSpring(Duration duration, Duration delay, double damping, double velocity,
                         const std::function<void()>& changes, std::function<void(bool)> done) {
    // The spring's velocity is per second, so the duration is passed on in seconds, 300 ms as 0.3.
    double span = std::chrono::duration<double>(duration).count();
    Animator::shared().run(duration, delay, springProgress(damping, velocity, span), changes,
                           std::move(done));
}

namespace {

template <typename T> std::optional<T> layerValue(const Layer& layer, const std::string& keyPath) {
    auto value = layer.presentationValue(keyPath);
    // A value of another type is treated like a missing one, so the callers fall back to the block
    // animation or the model.
    if (value && std::holds_alternative<T>(*value)) {
        return std::get<T>(*value);
    }
    return std::nullopt;
}

} // namespace

double View::presentationAlpha() const {
    return layerValue<double>(layer_, "opacity").value_or(presentation_.alpha.value_or(alpha_));
}

Point View::presentationCenter() const {
    Point p =
        layerValue<Point>(layer_, "position").value_or(presentation_.center.value_or(center_));
    // An animation of one axis replaces that coordinate alone: with the centre at (50, 80) and
    // position.x at 70, the view shows at (70, 80).
    p.x = layerValue<double>(layer_, "position.x").value_or(p.x);
    p.y = layerValue<double>(layer_, "position.y").value_or(p.y);
    return p;
}

Color View::presentationBackgroundColor() const {
    return layerValue<Color>(layer_, "backgroundColor")
        .value_or(presentation_.backgroundColor.value_or(backgroundColor_));
}

// Sub-paths act within the (possibly animated) transform: a scale or rotation about the
// centre first, a translation added last.
AffineTransform View::presentationTransform() const {
    AffineTransform t = layerValue<AffineTransform>(layer_, "transform")
                            .value_or(presentation_.transform.value_or(transform_));
    if (auto s = layerValue<double>(layer_, "transform.scale")) {
        t = AffineTransform::scale(*s, *s).concat(t);
    }
    // Both spellings are applied in turn, so animations running on the two paths at once add up.
    for (const char* path : {"transform.rotation", "transform.rotation.z"}) {
        if (auto r = layerValue<double>(layer_, path)) {
            t = AffineTransform::rotation(*r).concat(t);
        }
    }
    // Added to the finished matrix, the translation is not scaled: 10 points stay 10 points under
    // a scale of 2.
    t.tx += layerValue<double>(layer_, "transform.translation.x").value_or(0);
    t.ty += layerValue<double>(layer_, "transform.translation.y").value_or(0);
    return t;
}

void View::transition(View& view, Duration duration, Transition kind,
                      const std::function<void()>& changes, std::function<void(bool)> done) {
    TransitionAnimator::shared().run(view, duration, kind, changes, std::move(done));
}

void View::addGestureRecognizer(std::shared_ptr<GestureRecognizer> recognizer) {
    if (!recognizer || recognizer->view_ == this) {
        return;
    }
    // A recognizer belongs to one view at a time. The old view lets go first, because its removal
    // clears view_, which is then set to this one.
    if (recognizer->view_) {
        recognizer->view_->removeGestureRecognizer(recognizer.get());
    }
    recognizer->view_ = this;
    gestureRecognizers_.push_back(std::move(recognizer));
}

void View::removeGestureRecognizer(GestureRecognizer* recognizer) {
    auto it = std::find_if(gestureRecognizers_.begin(), gestureRecognizers_.end(),
                           [&](auto& r) { return r.get() == recognizer; });
    if (it == gestureRecognizers_.end()) {
        return;
    }
    // The list may hold the last reference, so a copy keeps the recognizer alive while the arena
    // forgets it and its view link is cleared.
    auto kept = *it;
    gestureRecognizers_.erase(it);
    if (kept->arena_) {
        kept->arena_->forget(*kept);
    }
    kept->view_ = nullptr;
}

} // namespace platform::ui
