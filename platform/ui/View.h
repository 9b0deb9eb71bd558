#pragma once

#include "platform/dispatch/Clock.h"
#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Responder.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::ui {

class GestureRecognizer;
class GraphicsContext;
class ViewController;
class Window;

enum class AnimationCurve { EaseInOut, EaseIn, EaseOut, Linear };

// How View::transition swaps a view's old look for its new one.
enum class Transition { FlipFromLeft, FlipFromRight, CrossDissolve };

// A rectangle of the screen in a retained tree. Views live in shared_ptrs (make<T>()); a view
// owns its subviews, the link to its superview is a plain pointer that the superview keeps
// valid. Geometry follows the model values; running animations only change what is drawn.
class View : public Responder, public std::enable_shared_from_this<View> {
public:
    using Ptr = std::shared_ptr<View>;

    View() : layer_(*this) {}
    explicit View(const Rect& frame);
    ~View() override;
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    // Geometry. The frame is derived from centre, bounds size and transform.
    Rect frame() const;
    void setFrame(const Rect& frame);
    const Rect& bounds() const { return bounds_; }
    void setBounds(const Rect& bounds);
    Point center() const { return center_; }
    void setCenter(Point c);
    const AffineTransform& transform() const { return transform_; }
    void setTransform(const AffineTransform& t);

    // Look.
    double alpha() const { return alpha_; }
    void setAlpha(double a);
    bool isHidden() const { return hidden_; }
    void setHidden(bool h);
    bool clipsToBounds() const { return clipsToBounds_; }
    void setClipsToBounds(bool c);
    const Color& backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(const Color& c);
    Layer& layer() { return layer_; }
    const Layer& layer() const { return layer_; }

    int tag() const { return tag_; }
    void setTag(int t) { tag_ = t; }
    bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
    void setUserInteractionEnabled(bool e) { userInteractionEnabled_ = e; }
    const std::string& accessibilityLabel() const { return accessibilityLabel_; }
    void setAccessibilityLabel(std::string l) { accessibilityLabel_ = std::move(l); }

    // The tree.
    View* superview() const { return superview_; }
    const std::vector<Ptr>& subviews() const { return subviews_; }
    void addSubview(Ptr view);
    void insertSubview(Ptr view, size_t index);
    void removeFromSuperview();
    void bringSubviewToFront(View* view);
    void sendSubviewToBack(View* view);
    // Depth first, this view included.
    View* viewWithTag(int tag);
    bool isDescendantOf(const View* ancestor) const;
    virtual Window* window() const;
    // Hidden itself or through an ancestor.
    bool isHiddenInTree() const;

    // Layout.
    virtual void layoutSubviews() {}
    void setNeedsLayout();
    void layoutIfNeeded();
    virtual Size sizeThatFits(Size available) const { return available; }
    void sizeToFit();

    // Drawing: `draw` paints the content in bounds coordinates, over the background.
    virtual void draw(GraphicsContext& ctx, const Rect& rect);
    void setNeedsDisplay();

    // Hit testing, in this view's coordinates; front-most subview first.
    virtual View* hitTest(Point p);
    virtual bool pointInside(Point p) const;
    // The front-most view painted at `p` (in this view's coordinates), whether or not it takes
    // touches; transparent containers do not count.
    View* paintedViewAt(Point p);
    // Whether the view itself paints over what is behind: a background colour, or content of
    // its own (any subclass, unless it says otherwise).
    virtual bool paintsItself() const;

    // Scrolls the content by `delta` points; false when this view does not scroll (or cannot go
    // further), so the request goes on to the superview.
    virtual bool scrollBy(Point) { return false; }

    // Coordinates: null stands for the window.
    Point convert(Point p, const View* to) const;
    Point convertFrom(Point p, const View* from) const;
    Rect convert(const Rect& r, const View* to) const;
    Point convertToWindow(Point p) const;
    Point convertFromWindow(Point p) const;
    Point convertToSuperview(Point p) const;
    Point convertFromSuperview(Point p) const;

    // Responder chain: the controller whose view this is, else the superview.
    Responder* nextResponder() const override;
    ViewController* viewController() const { return viewController_; }
    bool becomeFirstResponder();
    bool resignFirstResponder();
    bool isFirstResponder() const;
    // The window calls these when the keys start or stop coming here.
    virtual void didBecomeFirstResponder() {}
    virtual void didResignFirstResponder() {}

    // What is drawn while an animation runs; equal to the model otherwise.
    // Layer animations (Layer::addAnimation) draw over both model and block animations.
    double presentationAlpha() const;
    Point presentationCenter() const;
    Size presentationSize() const { return presentation_.size.value_or(bounds_.size); }
    Color presentationBackgroundColor() const;
    AffineTransform presentationTransform() const;

    // Changes made in `changes` move there over `duration` on the main queue's clock; `done`
    // runs on the main queue at delay + duration, with false when a later animation took one
    // of the properties over.
    static void animate(Duration duration, const std::function<void()>& changes,
                        std::function<void(bool finished)> done = {});
    static void animate(Duration duration, Duration delay, AnimationCurve curve,
                        const std::function<void()>& changes,
                        std::function<void(bool finished)> done = {});
    static void performWithoutAnimation(const std::function<void()>& changes);
    // A spring: a damped oscillator fitted to `duration` (damping ratio 0..1, 1 without
    // overshoot); `velocity` is the start speed in whole distances per second.
    static void animateSpring(Duration duration, Duration delay, double damping, double velocity,
                              const std::function<void()>& changes,
                              std::function<void(bool finished)> done = {});
    // Runs `changes` at once (adding or removing subviews, say) and shows `view` going from its
    // look before them to its look after them over `duration`: turned about its vertical axis
    // or cross-faded. `done` runs on the main queue at the end, with false when another
    // transition of the same view cut this one short.
    static void transition(View& view, Duration duration, Transition kind,
                           const std::function<void()>& changes,
                           std::function<void(bool finished)> done = {});

    // Gesture recognizers see the touches of this view and of the views inside it first.
    void addGestureRecognizer(std::shared_ptr<GestureRecognizer> recognizer);
    void removeGestureRecognizer(GestureRecognizer* recognizer);
    const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const {
        return gestureRecognizers_;
    }

protected:
    // Called when the view joins or leaves a window (window() tells which).
    virtual void didMoveToWindow() {}
    // Called before the view joins a superview (or leaves its own: null).
    virtual void willMoveToSuperview(View*) {}

private:
    friend class Animator;
    friend class Layer;
    friend class ViewController;

    struct Presentation {
        std::optional<double> alpha;
        std::optional<Point> center;
        std::optional<Size> size;
        std::optional<Color> backgroundColor;
        std::optional<AffineTransform> transform;
    };

    void attach(Ptr view, size_t index);
    void notifyMovedToWindow();

    Layer layer_;
    Point center_;
    Rect bounds_;
    AffineTransform transform_;
    double alpha_ = 1;
    bool hidden_ = false;
    bool clipsToBounds_ = false;
    bool needsLayout_ = true;
    bool userInteractionEnabled_ = true;
    Color backgroundColor_ = Color::clear();
    int tag_ = 0;
    std::string accessibilityLabel_;
    View* superview_ = nullptr;
    std::vector<Ptr> subviews_;
    ViewController* viewController_ = nullptr;
    Presentation presentation_;
    // The view this one masks (Layer::setMask): its changes redraw that view's window.
    View* maskedView_ = nullptr;
    std::vector<std::shared_ptr<GestureRecognizer>> gestureRecognizers_;
};

template <typename T, typename... Args> std::shared_ptr<T> make(Args&&... args) {
    return std::make_shared<T>(std::forward<Args>(args)...);
}

} // namespace platform::ui
