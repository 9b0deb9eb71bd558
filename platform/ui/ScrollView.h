#pragma once

#include "platform/dispatch/Queue.h"
#include "platform/ui/PanGesture.h"
#include "platform/ui/ScrollViewDelegate.h"
#include "platform/ui/View.h"

#include <memory>
#include <optional>

namespace platform::ui {

// A clipping view whose content, larger than itself, moves under it: the content offset is the
// bounds origin. A drag (its pan gesture) moves the content with the finger; a release glides
// on (v·τ·(1 − e^(−t/τ)), τ = deceleration time constant), pages snap to whole bounds sizes, and
// content pulled past an edge bounces back; paging, bouncing and animated moves settle in an
// ease-out over `settleSeconds`. A wheel or touchpad scroll moves the content too and counts as
// a drag that ends when the turns stop. Everything runs on the main queue's clock.
class ScrollView : public View {
public:
    static constexpr double decelerationSeconds = 0.33;
    static constexpr double settleSeconds = 0.3;
    // How long after the last wheel turn the wheel's drag ends.
    static constexpr double wheelIdleSeconds = 0.15;
    // A release faster than this (points per second) pages on in its direction.
    static constexpr double pagingVelocity = 250;

    ScrollView();
    explicit ScrollView(const Rect& frame);
    ~ScrollView() override;

    Size contentSize() const { return contentSize_; }
    void setContentSize(Size s);
    Point contentOffset() const { return bounds().origin; }
    void setContentOffset(Point p, bool animated = false);
    EdgeInsets contentInset() const { return contentInset_; }
    void setContentInset(const EdgeInsets& inset);
    // The range the offset rests in: from (−left, −top) to the end of the content plus insets.
    Point minimumContentOffset() const;
    Point maximumContentOffset() const;

    bool isPagingEnabled() const { return pagingEnabled_; }
    void setPagingEnabled(bool p) { pagingEnabled_ = p; }
    bool bounces() const { return bounces_; }
    void setBounces(bool b) { bounces_ = b; }
    bool alwaysBounceHorizontal() const { return alwaysBounceHorizontal_; }
    void setAlwaysBounceHorizontal(bool b) { alwaysBounceHorizontal_ = b; }
    bool alwaysBounceVertical() const { return alwaysBounceVertical_; }
    void setAlwaysBounceVertical(bool b) { alwaysBounceVertical_ = b; }
    bool isScrollEnabled() const { return scrollEnabled_; }
    void setScrollEnabled(bool e);
    bool scrollsToTop() const { return scrollsToTop_; }
    void setScrollsToTop(bool s) { scrollsToTop_ = s; }
    bool showsHorizontalScrollIndicator() const { return showsHorizontalIndicator_; }
    void setShowsHorizontalScrollIndicator(bool s) { showsHorizontalIndicator_ = s; }
    bool showsVerticalScrollIndicator() const { return showsVerticalIndicator_; }
    void setShowsVerticalScrollIndicator(bool s) { showsVerticalIndicator_ = s; }

    // A finger (or the wheel) is moving the content.
    bool isDragging() const { return dragging_; }
    // The finger is down on the content (dragging or not yet).
    bool isTracking() const { return tracking_; }
    bool isDecelerating() const { return motion_.kind == MotionKind::Decelerating; }

    ScrollViewDelegate* delegate() const { return delegate_; }
    void setDelegate(ScrollViewDelegate* d) { delegate_ = d; }
    PanGesture& panGestureRecognizer() { return *pan_; }

    // Moves the least that brings `r` (content coordinates) into sight.
    void scrollRectToVisible(const Rect& r, bool animated);

    bool scrollBy(Point delta) override;

protected:
    // Subclasses hear of every offset change here, before the delegate does.
    virtual void contentOffsetDidChange() {}

private:
    enum class MotionKind { None, Decelerating, Animating };
    enum class Curve { Glide, EaseOut };
    struct Motion {
        MotionKind kind = MotionKind::None;
        Curve curve = Curve::EaseOut;
        Point from;
        Point to;
        TimePoint start;
        std::optional<TimerId> timer;
    };
    class PanDelegate;

    void init();
    void applyOffset(Point p);
    Point clamped(Point p) const;
    bool scrollsHorizontally() const;
    bool scrollsVertically() const;
    Point rubberBanded(Point p) const;
    void panned(PanGesture& pan);
    void followFinger(PanGesture& pan);
    void beginDrag();
    // `direction` per axis: +1, −1, or 0 for the nearest page.
    void endDrag(Point velocity, Point direction);
    Point restingTarget(Point velocity, Point direction) const;
    double pageTarget(double offset, double page, double direction, double lo, double hi) const;
    void startMotion(MotionKind kind, Curve curve, Point to);
    void stopMotion();
    void scheduleTick();
    void tick();
    void wheelIdle();

    Size contentSize_;
    EdgeInsets contentInset_;
    bool pagingEnabled_ = false;
    bool bounces_ = true;
    bool alwaysBounceHorizontal_ = false;
    bool alwaysBounceVertical_ = false;
    bool scrollEnabled_ = true;
    bool scrollsToTop_ = true;
    bool showsHorizontalIndicator_ = true;
    bool showsVerticalIndicator_ = true;
    bool dragging_ = false;
    bool tracking_ = false;
    ScrollViewDelegate* delegate_ = nullptr;
    std::shared_ptr<PanGesture> pan_;
    std::unique_ptr<PanDelegate> panDelegate_;
    Point dragStartOffset_;
    Motion motion_;
    std::optional<TimerId> wheelTimer_;
    Point wheelStart_;
};

} // namespace platform::ui
