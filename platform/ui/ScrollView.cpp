/*
 * Moves content by changing the bounds origin, driven by a pan gesture, wheel steps or a timed
 * motion. Finger and wheel share one drag cycle: beginDrag stops whatever is moving, applyOffset
 * shifts the content, and endDrag picks a resting target and starts a motion towards it. A motion
 * is a chain of one-shot main-queue timers, each tick scheduling the next until the end is
 * reached. Offsets run from minimumContentOffset to maximumContentOffset, and a drag may pass them
 * only when bouncing is on.
 */
#include "platform/ui/ScrollView.h"

#include "platform/dispatch/MainQueue.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace platform::ui {

namespace {

constexpr double frameSeconds = 1.0 / 60;
// A glide closer than this to its end has arrived.
constexpr double restDistance = 0.5;

// Reads the main queue's clock, the same one that stamps a motion's start, so that the difference
// is meaningful.
double secondsSince(TimePoint start) {
    return std::chrono::duration<double>(mainQueue().clock().now() - start).count();
}

Point lerp(Point a, Point b, double f) {
    return {a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f};
}

double sign(double v) {
    return v > 0 ? 1 : (v < 0 ? -1 : 0);
}

// Content pulled past an edge follows the finger at half its pace.
double rubberBand(double v, double lo, double hi) {
    if (v < lo) {
        // With lo at 0, a pull to -40 shows the content at -20.
        return lo - (lo - v) / 2;
    }
    if (v > hi) {
        return hi + (v - hi) / 2;
    }
    return v;
}

} // namespace

// Lets the drag begin only along an axis the content can move on, so that a drag across a
// horizontal strip goes on to a vertical list around it.
class ScrollView::PanDelegate : public GestureRecognizerDelegate {
public:
    explicit PanDelegate(ScrollView& owner) : owner_(owner) {}
    bool gestureRecognizerShouldBegin(GestureRecognizer&) override {
        if (!owner_.scrollEnabled_) {
            return false;
        }
        Point t = owner_.pan_->translationIn(nullptr);
        // The larger component decides the axis, and a tie counts as horizontal.
        return std::fabs(t.x) >= std::fabs(t.y) ? owner_.scrollsHorizontally()
                                                : owner_.scrollsVertically();
    }

private:
    ScrollView& owner_;
};

ScrollView::ScrollView() {
    init();
}

ScrollView::ScrollView(const Rect& frame) : View(frame) {
    init();
}

void ScrollView::init() {
    setClipsToBounds(true);
    panDelegate_ = std::make_unique<PanDelegate>(*this);
    pan_ = std::make_shared<PanGesture>(
        [this](GestureRecognizer& r) { panned(static_cast<PanGesture&>(r)); });
    pan_->setDelegate(panDelegate_.get());
    addGestureRecognizer(pan_);
}

// The timers' callbacks and the gesture's action hold a plain pointer to this view, so they are
// cancelled or detached here. The gesture is shared and may outlive the view, hence the cleared
// delegate.
ScrollView::~ScrollView() {
    stopMotion();
    if (wheelTimer_) {
        mainQueue().cancel(*wheelTimer_);
    }
    pan_->setDelegate(nullptr);
    removeGestureRecognizer(pan_.get());
}

void ScrollView::setContentSize(Size s) {
    contentSize_ = s;
    setNeedsLayout();
}

void ScrollView::setContentOffset(Point p, bool animated) {
    if (animated) {
        startMotion(MotionKind::Animating, Curve::EaseOut, p);
        return;
    }
    // A pending tick would otherwise overwrite the new offset. The point is applied as given,
    // without clamping.
    stopMotion();
    applyOffset(p);
}

void ScrollView::setContentInset(const EdgeInsets& inset) {
    contentInset_ = inset;
    setNeedsLayout();
}

Point ScrollView::minimumContentOffset() const {
    return {-contentInset_.left, -contentInset_.top};
}

// The maximum never falls below the minimum, which std::clamp requires. Content 300 high in a view
// 500 high with a top inset of 20 gives max(-20, -200) = -20, so it cannot scroll.
Point ScrollView::maximumContentOffset() const {
    Point lo = minimumContentOffset();
    return {std::max(lo.x, contentSize_.width + contentInset_.right - bounds().width()),
            std::max(lo.y, contentSize_.height + contentInset_.bottom - bounds().height())};
}

void ScrollView::setScrollEnabled(bool e) {
    scrollEnabled_ = e;
    pan_->setEnabled(e);
}

bool ScrollView::scrollsHorizontally() const {
    return alwaysBounceHorizontal_ || maximumContentOffset().x > minimumContentOffset().x;
}

bool ScrollView::scrollsVertically() const {
    return alwaysBounceVertical_ || maximumContentOffset().y > minimumContentOffset().y;
}

Point ScrollView::clamped(Point p) const {
    Point lo = minimumContentOffset();
    Point hi = maximumContentOffset();
    return {std::clamp(p.x, lo.x, hi.x), std::clamp(p.y, lo.y, hi.y)};
}

Point ScrollView::rubberBanded(Point p) const {
    if (!bounces_) {
        return clamped(p);
    }
    Point lo = minimumContentOffset();
    Point hi = maximumContentOffset();
    return {rubberBand(p.x, lo.x, hi.x), rubberBand(p.y, lo.y, hi.y)};
}

// Motions, drags and direct changes all end here. An unchanged offset returns early, without
// layout or callbacks, and the bounds are set first so that the hook and the delegate see the new
// offset.
void ScrollView::applyOffset(Point p) {
    if (p == contentOffset()) {
        return;
    }
    setBounds({p, bounds().size});
    setNeedsLayout();
    contentOffsetDidChange();
    if (delegate_) {
        delegate_->scrollViewDidScroll(*this);
    }
}

void ScrollView::scrollRectToVisible(const Rect& r, bool animated) {
    Rect b = bounds();
    Point target = b.origin;
    // A rectangle wider than the view cannot fit, so its left edge is aligned; the vertical case
    // does the same with the top.
    if (r.minX() < b.minX() || r.width() > b.width()) {
        target.x = r.minX();
    } else if (r.maxX() > b.maxX()) {
        target.x = r.maxX() - b.width();
    }
    if (r.minY() < b.minY() || r.height() > b.height()) {
        target.y = r.minY();
    } else if (r.maxY() > b.maxY()) {
        target.y = r.maxY() - b.height();
    }
    target = clamped(target);
    if (target != b.origin) {
        setContentOffset(target, animated);
    }
}

void ScrollView::panned(PanGesture& pan) {
    switch (pan.state()) {
    case GestureState::Began: {
        tracking_ = true;
        // The distance the gesture needed to begin is not taken out of the content's move.
        Point t = pan.translationIn(nullptr);
        double length = std::hypot(t.x, t.y);
        // Shortens the translation by minimumDistance and keeps its direction, so the content does
        // not jump when the drag begins. If that distance were 10, a pull of (30, 0) would become
        // (20, 0).
        double kept = length > 0 ? std::max(0.0, length - PanGesture::minimumDistance) / length : 0;
        pan.setTranslation({t.x * kept, t.y * kept}, nullptr);
        // This records the starting offset that followFinger subtracts the translation from, so it
        // has to come first.
        beginDrag();
        followFinger(pan);
        break;
    }
    case GestureState::Changed:
        followFinger(pan);
        break;
    case GestureState::Ended:
    case GestureState::Cancelled: {
        if (pan.state() == GestureState::Ended) {
            followFinger(pan);
        }
        tracking_ = false;
        // A cancelled pan counts as a release at rest. The sign flips on the next line because the
        // offset grows as the finger moves left or up.
        Point v = pan.state() == GestureState::Ended ? pan.velocityIn(nullptr) : Point{};
        Point velocity{scrollsHorizontally() ? -v.x : 0, scrollsVertically() ? -v.y : 0};
        auto direction = [](double s) {
            // A slow release gives 0, which lets paging choose the nearest page.
            return std::fabs(s) > pagingVelocity ? sign(s) : 0;
        };
        endDrag(velocity, {direction(velocity.x), direction(velocity.y)});
        break;
    }
    default:
        break;
    }
}

void ScrollView::followFinger(PanGesture& pan) {
    Point t = pan.translationIn(nullptr);
    // From a start offset of 100, a finger that moved by -30 gives 130. An axis that cannot scroll
    // keeps its current offset.
    Point target{scrollsHorizontally() ? dragStartOffset_.x - t.x : contentOffset().x,
                 scrollsVertically() ? dragStartOffset_.y - t.y : contentOffset().y};
    applyOffset(rubberBanded(target));
}

void ScrollView::beginDrag() {
    // A wheel drag still waiting for its idle timer would otherwise end the new drag midway.
    if (wheelTimer_) {
        mainQueue().cancel(*wheelTimer_);
        wheelTimer_.reset();
    }
    stopMotion();
    dragging_ = true;
    dragStartOffset_ = contentOffset();
    if (delegate_) {
        delegate_->scrollViewWillBeginDragging(*this);
    }
}

void ScrollView::endDrag(Point velocity, Point direction) {
    Point target = restingTarget(velocity, direction);
    if (delegate_) {
        delegate_->scrollViewWillEndDragging(*this, velocity, target);
    }
    dragging_ = false;
    // Read after the delegate call, so that any move made there counts in the decision.
    Point now = contentOffset();
    bool willDecelerate = std::hypot(target.x - now.x, target.y - now.y) >= restDistance;
    if (delegate_) {
        delegate_->scrollViewDidEndDragging(*this, willDecelerate);
    }
    if (!willDecelerate) {
        applyOffset(target);
        return;
    }
    if (delegate_) {
        delegate_->scrollViewWillBeginDecelerating(*this);
    }
    // Only free content within its range glides; pages and content past an edge ease out in a
    // fixed time.
    bool glides = !pagingEnabled_ && clamped(now) == now;
    startMotion(MotionKind::Decelerating, glides ? Curve::Glide : Curve::EaseOut, target);
}

// Pages snap in the direction the release (or the wheel) went, else to the nearest page; free
// content glides v·τ on; content past an edge comes back to it.
Point ScrollView::restingTarget(Point velocity, Point direction) const {
    Point p = contentOffset();
    if (pagingEnabled_) {
        Point lo = minimumContentOffset();
        Point hi = maximumContentOffset();
        return {pageTarget(p.x, bounds().width(), direction.x, lo.x, hi.x),
                pageTarget(p.y, bounds().height(), direction.y, lo.y, hi.y)};
    }
    if (clamped(p) != p) {
        return clamped(p);
    }
    // The glide curve covers its distance at an initial speed of distance / decelerationSeconds,
    // so unless the target is clamped the content leaves at the finger's speed.
    return clamped(
        {p.x + velocity.x * decelerationSeconds, p.y + velocity.y * decelerationSeconds});
}

double ScrollView::pageTarget(double offset, double page, double direction, double lo,
                              double hi) const {
    // A view without size has no pages, and the division below would fail.
    if (page <= 0) {
        return std::clamp(offset, lo, hi);
    }
    constexpr double slack = 1e-6;
    double index = offset / page;
    // Index 1.2 goes to page 2 forwards, and to page 1 backwards or without direction. The slack
    // keeps a rounding error such as 2.0000000001 from being taken for a part of page 3.
    double chosen = direction > 0   ? std::ceil(index - slack)
                    : direction < 0 ? std::floor(index + slack)
                                    : std::round(index);
    return std::clamp(chosen * page, lo, hi);
}

void ScrollView::startMotion(MotionKind kind, Curve curve, Point to) {
    stopMotion();
    motion_ = {kind, curve, contentOffset(), to, mainQueue().clock().now(), std::nullopt};
    scheduleTick();
}

// Drops the motion without an end callback; the delegate hears of an end only when tick reaches
// it.
void ScrollView::stopMotion() {
    if (motion_.timer) {
        mainQueue().cancel(*motion_.timer);
    }
    motion_ = {};
}

// An ease-out's last frame lands on its end, so that it takes exactly its time.
void ScrollView::scheduleTick() {
    Duration delay = seconds(frameSeconds);
    if (motion_.curve == Curve::EaseOut) {
        Duration left = motion_.start + seconds(settleSeconds) - mainQueue().clock().now();
        // With 5 ms left the tick comes after 5 ms instead of a full frame, and an overdue one
        // comes at once.
        delay = std::clamp(left, Duration::zero(), delay);
    }
    motion_.timer = mainQueue().after(delay, [this] {
        // The timer has fired, so its handle is dropped before tick can lead to a cancel.
        motion_.timer.reset();
        tick();
    });
}

void ScrollView::tick() {
    double t = secondsSince(motion_.start);
    bool done = false;
    Point p;
    if (motion_.curve == Curve::EaseOut) {
        double f = t / settleSeconds;
        done = f >= 1;
        // Position follows elapsed time, not the number of ticks, so a late tick catches up.
        // Halfway through, the ease-out has covered 1 - 0.5^3 = 0.875 of the way.
        p = lerp(motion_.from, motion_.to, 1 - std::pow(1 - std::min(f, 1.0), 3));
    } else {
        p = lerp(motion_.from, motion_.to, 1 - std::exp(-t / decelerationSeconds));
        // An exponential approach never quite arrives, so being within restDistance counts as
        // done.
        done = std::hypot(motion_.to.x - p.x, motion_.to.y - p.y) < restDistance;
    }
    if (!done) {
        applyOffset(p);
        scheduleTick();
        return;
    }
    MotionKind kind = motion_.kind;
    Point to = motion_.to;
    // Cleared before the callbacks, since clearing afterwards would wipe out a motion that one of
    // them starts.
    motion_ = {};
    applyOffset(to);
    if (!delegate_) {
        return;
    }
    if (kind == MotionKind::Decelerating) {
        delegate_->scrollViewDidEndDecelerating(*this);
    } else {
        delegate_->scrollViewDidEndScrollingAnimation(*this);
    }
}

bool ScrollView::scrollBy(Point delta) {
    if (!scrollEnabled_) {
        return false;
    }
    // Content that moves only sideways takes a plain vertical wheel step as a horizontal one: (0,
    // 40) becomes (40, 0).
    bool sideways = scrollsHorizontally() && !scrollsVertically() && delta.x == 0;
    Point d{sideways ? delta.y : (scrollsHorizontally() ? delta.x : 0),
            sideways ? 0 : (scrollsVertically() ? delta.y : 0)};
    // Steps add to where a running motion is heading: at 0 on the way to 100, a step of 40 aims
    // for 140. This has to be read before beginDrag clears the motion.
    Point from = motion_.kind == MotionKind::None ? contentOffset() : motion_.to;
    Point target = clamped({from.x + d.x, from.y + d.y});
    if (target == contentOffset() || (d.x == 0 && d.y == 0)) {
        return false;
    }
    // While a finger holds the content, that drag owns the begin and end callbacks, so the wheel
    // only moves it.
    if (tracking_) {
        applyOffset(target);
        return true;
    }
    // The first step opens the drag; later ones only move the content and restart the idle timer.
    if (!dragging_) {
        beginDrag();
        wheelStart_ = contentOffset();
    }
    stopMotion();
    applyOffset(target);
    if (wheelTimer_) {
        mainQueue().cancel(*wheelTimer_);
    }
    // A wheel has no release, so a pause of wheelIdleSeconds stands in for one.
    wheelTimer_ = mainQueue().after(seconds(wheelIdleSeconds), [this] {
        wheelTimer_.reset();
        wheelIdle();
    });
    return true;
}

void ScrollView::wheelIdle() {
    Point now = contentOffset();
    // The net move gives the paging direction: from 300 to 340 is 1, so a paged view goes on to
    // the next page. With zero velocity, free content stays where it is.
    endDrag({}, {sign(now.x - wheelStart_.x), sign(now.y - wheelStart_.y)});
}

} // namespace platform::ui
