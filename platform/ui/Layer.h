#pragma once

#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"

namespace platform::ui {

class View;

// The look of a view's backing: one per view, no tree of its own.
class Layer {
public:
    explicit Layer(View& owner) : owner_(owner) {}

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

private:
    void changed();

    View& owner_;
    double cornerRadius_ = 0;
    double borderWidth_ = 0;
    Color borderColor_ = Color::black();
    Color shadowColor_ = Color::black();
    double shadowOpacity_ = 0;
    Size shadowOffset_{0, -3};
    double shadowRadius_ = 3;
};

} // namespace platform::ui
