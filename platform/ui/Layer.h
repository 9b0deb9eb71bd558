#pragma once

#include "platform/dispatch/Clock.h"
#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/LayerAnimation.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::ui {

class View;

// A linear gradient painted over the background, in the unit square of the layer's bounds:
// (0, 0) is the top left corner. Without locations the colours are spaced evenly; the end
// colours carry on beyond the end points.
struct LayerGradient {
    std::vector<Color> colors;
    std::vector<double> locations;
    Point startPoint{0.5, 0};
    Point endPoint{0.5, 1};
};

// The look of a view's backing: one per view, no tree of its own.
class Layer {
public:
    explicit Layer(View& owner) : owner_(owner) {}
    ~Layer();
    Layer(const Layer&) = delete;
    Layer& operator=(const Layer&) = delete;

    double cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(double r);
    double borderWidth() const { return borderWidth_; }
    void setBorderWidth(double w);
    const Color& borderColor() const { return borderColor_; }
    void setBorderColor(const Color& c);
    bool masksToBounds() const;
    void setMasksToBounds(bool m);

    const Color& shadowColor() const { return shadowColor_; }
    void setShadowColor(const Color& c);
    double shadowOpacity() const { return shadowOpacity_; }
    void setShadowOpacity(double o);
    Size shadowOffset() const { return shadowOffset_; }
    void setShadowOffset(Size s);
    double shadowRadius() const { return shadowRadius_; }
    void setShadowRadius(double r);

    // Keyed layer animations: a key replaces the animation it held (which stops unfinished).
    // The view must live in a shared_ptr for the animation to run.
    void addAnimation(LayerAnimation::Ptr animation, const std::string& key);
    void removeAnimation(const std::string& key);
    void removeAllAnimations();
    LayerAnimation::Ptr animationForKey(const std::string& key) const;
    std::vector<std::string> animationKeys() const;
    // The value a running animation draws for the key path at this frame; none when no
    // animation moves it.
    std::optional<AnimationValue> presentationValue(const std::string& keyPath) const;
    // Moves the animations to `now`; false once none is left. LayerAnimator calls it each frame.
    bool advanceAnimations(TimePoint now);

    const std::optional<LayerGradient>& gradient() const { return gradient_; }
    void setGradient(std::optional<LayerGradient> g);
    // A view whose drawn alpha masks this layer: where the mask is clear, nothing of the layer
    // (subviews included) shows. It lies in the layer's bounds coordinates and is drawn with its
    // own presentation values, so animating it moves the mask; it is never part of the tree.
    const std::shared_ptr<View>& mask() const { return mask_; }
    void setMask(std::shared_ptr<View> mask);

private:
    struct Running {
        std::string key;
        LayerAnimation::Ptr animation;
        TimePoint start;
        bool reported = false;
    };

    void changed();
    void stop(Running running, bool finished);

    View& owner_;
    double cornerRadius_ = 0;
    double borderWidth_ = 0;
    Color borderColor_ = Color::black();
    Color shadowColor_ = Color::black();
    double shadowOpacity_ = 0;
    Size shadowOffset_{0, -3};
    double shadowRadius_ = 3;
    std::vector<Running> animations_;
    std::map<std::string, AnimationValue> presented_;

    std::optional<LayerGradient> gradient_;
    std::shared_ptr<View> mask_;
};

} // namespace platform::ui
